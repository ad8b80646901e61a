#include "app/app_wiring.h"

#include "app/member_session_root.h"
#include "screens/calls/video_call_screen.h"
#include "screens/onboarding/webview_screen.h"
#include "screens/records/file_viewer.h"
#include "services/updates/update_service.h"
#include "utils/swappable.h"
#include "widgets/kit/navigator.h"
#include "widgets/updates/changelog_dialog.h"
#include "widgets/updates/update_dialog.h"

#include <memory>

void AppWiring::install()
{
    const auto wiring = std::make_shared<AppWiring>();
    Swappable::install<AppUpdates>(wiring);
    Swappable::install<InAppBrowser>(wiring);
    Swappable::install<FileViewing>(wiring);
    Swappable::install<VideoCallOpening>(wiring);
    Swappable::install<MemberSignIn>(wiring);
}

QString AppWiring::currentVersion()
{
    return UpdateService::currentVersion();
}

QCoro::Task<ServiceAnswer<std::optional<AppUpdates::Offer>>> AppWiring::checkForUpdate()
{
    const UpdateCheck check = co_await UpdateService::instance().checkForUpdateDetailed();
    // A check that could not be made is a failure, so it never passes for "up to date".
    if (check.outcome == UpdateCheck::Outcome::Failed)
        co_return ServiceFailure::other(QStringLiteral("the update check could not be made"));
    if (!check.info)
        co_return std::optional<Offer>();
    const UpdateInfo info = *check.info;
    Offer offer;
    offer.version = info.version;
    offer.forceUpdate = info.forceUpdate;
    offer.makeDialog = [info]() -> QDialog * { return new UpdateDialog(info); };
    co_return std::optional<Offer>(std::move(offer));
}

QDialog *AppWiring::makeChangelogDialog()
{
    return new ChangelogDialog();
}

QCoro::Task<> AppWiring::checkAndOffer(QWidget *context)
{
    return checkAndShowUpdateDialog(context);
}

void AppWiring::openPage(QWidget *context, const QString &title, const QUrl &url)
{
    WebViewScreen::openUrl(context, title, url.toString());
}

QCoro::Task<> AppWiring::viewFile(QWidget *context, QString file, QString filename)
{
    return FileViewer::open(context, std::move(file), std::move(filename));
}

void AppWiring::openVideoCall(QWidget *context, const QString &peerName)
{
    if (Navigator *navigator = Navigator::of(context))
        navigator->push(new VideoCallScreen(peerName));
}

void AppWiring::startSession(QWidget *context, const LoginMember &member)
{
    if (Navigator *navigator = Navigator::of(context))
        MemberSessionRoot::instance().signIn(*navigator, member);
}

void AppWiring::endSession(QWidget *context)
{
    MemberSessionRoot::instance().signOut(Navigator::of(context));
}
