#include "support/fake_app_updates.h"

#include "utils/swappable.h"
#include "widgets/kit/app_dialog.h"

#include <QCoroSignal>

namespace {

QDialog *fakeAppUpdatesDialog(const char *name)
{
    auto *dialog = new AppDialog();
    dialog->setObjectName(QLatin1String(name));
    return dialog;
}

} // namespace

FakeAppUpdates::FakeAppUpdates()
{
    Swappable::putStandIn<AppUpdates>(*this);
}

FakeAppUpdates::~FakeAppUpdates()
{
    Swappable::endStandIn<AppUpdates>(*this);
}

void FakeAppUpdates::releaseChecks()
{
    m_holdChecks = false;
    Q_EMIT checksReleased();
}

QCoro::Task<ServiceAnswer<std::optional<AppUpdates::Offer>>> FakeAppUpdates::checkForUpdate()
{
    ++checks;
    Q_EMIT checking();
    if (m_holdChecks)
        co_await qCoro(this, &FakeAppUpdates::checksReleased);
    switch (answer) {
    case Answer::upToDate:
        co_return std::optional<Offer>();
    case Answer::failure:
        co_return ServiceFailure::other(QStringLiteral("failed host lookup"));
    case Answer::update:
    case Answer::forcedUpdate:
        break;
    }
    Offer offer;
    offer.version = QStringLiteral("1.4.0");
    offer.forceUpdate = answer == Answer::forcedUpdate;
    offer.makeDialog = [] { return fakeAppUpdatesDialog("UpdateDialog"); };
    co_return std::optional<Offer>(std::move(offer));
}

QDialog *FakeAppUpdates::makeChangelogDialog()
{
    return fakeAppUpdatesDialog("ChangelogDialog");
}

QCoro::Task<> FakeAppUpdates::checkAndOffer(QWidget *context)
{
    ++checksAndOffers;
    Q_EMIT checkedAndOffered(context);
    co_return;
}
