#include "screens/onboarding/consent_welcome_diagnostics.h"

#include "services/diagnostics/diagnostic_service.h"
#include "utils/swappable.h"
#include "widgets/onboarding/diagnostic_consent.h"

WelcomeDiagnostics &WelcomeDiagnostics::instance()
{
    static ConsentWelcomeDiagnostics real;
    WelcomeDiagnostics *standIn = Swappable::standIn<WelcomeDiagnostics>();
    return standIn ? *standIn : real;
}

QCoro::Task<> ConsentWelcomeDiagnostics::askConsent(QWidget *context)
{
    return checkAndShowDiagnosticConsent(context);
}

void ConsentWelcomeDiagnostics::recordScreen(const QString &screen)
{
    DiagnosticService::instance().setScreen(screen);
}
