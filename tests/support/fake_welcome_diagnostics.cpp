#include "support/fake_welcome_diagnostics.h"

#include "utils/swappable.h"

#include <QCoroTimer>

FakeWelcomeDiagnostics::FakeWelcomeDiagnostics()
{
    Swappable::putStandIn<WelcomeDiagnostics>(*this);
}

FakeWelcomeDiagnostics::~FakeWelcomeDiagnostics()
{
    Swappable::endStandIn<WelcomeDiagnostics>(*this);
}

QCoro::Task<> FakeWelcomeDiagnostics::askConsent(QWidget *context)
{
    ++consentsAsked;
    Q_EMIT consentAsked(context);
    if (consentTakes.count() > 0) {
        const std::chrono::milliseconds pause = consentTakes;
        co_await QCoro::sleepFor(pause);
    }
}

void FakeWelcomeDiagnostics::recordScreen(const QString &screen)
{
    screens << screen;
    Q_EMIT screenRecorded(screen);
}
