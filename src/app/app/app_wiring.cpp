#include "app/app_wiring.h"

#include "app/member_session_root.h"
#include "screens/calls/video_call_screen.h"
#include "screens/onboarding/webview_screen.h"
#include "screens/records/file_viewer.h"
#include "services/updates/update_service.h"
#include "widgets/calls/video_call_opening.h"
#include "widgets/kit/app_updates.h"
#include "widgets/kit/file_viewing.h"
#include "widgets/kit/in_app_browser.h"
#include "widgets/kit/member_sign_in.h"
#include "widgets/kit/navigator.h"
#include "widgets/updates/changelog_dialog.h"
#include "widgets/updates/update_dialog.h"

#include <stdexcept>

namespace {

AppUpdates::Offer appUpdatesOffer(const UpdateInfo &info)
{
    AppUpdates::Offer offer;
    offer.version = info.version;
    offer.forceUpdate = info.forceUpdate;
    offer.makeDialog = [info]() -> QDialog * { return new UpdateDialog(info); };
    return offer;
}

QCoro::Task<std::optional<AppUpdates::Offer>> appUpdatesCheck()
{
    const UpdateCheck check = co_await UpdateService::instance().checkForUpdateDetailed();
    if (check.outcome == UpdateCheck::Outcome::Failed)
        throw std::runtime_error("the update check could not be made");
    if (!check.info)
        co_return std::nullopt;
    co_return appUpdatesOffer(*check.info);
}

AppUpdates appUpdatesDefault()
{
    AppUpdates updates;
    updates.currentVersion = [] { return UpdateService::currentVersion(); };
    // A check that could not be made throws, so it never passes for "up to date".
    updates.checkForUpdate = appUpdatesCheck;
    updates.makeChangelogDialog = []() -> QDialog * { return new ChangelogDialog(); };
    return updates;
}

} // namespace

void AppWiring::install()
{
    AppUpdates::instance() = appUpdatesDefault();
    InAppBrowser::setOpener([](QWidget *context, const QString &title, const QUrl &url) {
        WebViewScreen::openUrl(context, title, url.toString());
    });
    FileViewing::setOpener(FileViewer::open);
    VideoCallOpening::setOpener([](QWidget *context, const QString &peerName) {
        if (Navigator *navigator = Navigator::of(context))
            navigator->push(new VideoCallScreen(peerName));
    });
    MemberSignIn::setSignIn([](QWidget *context, const LoginMember &member) {
        if (Navigator *navigator = Navigator::of(context))
            MemberSessionRoot::instance().signIn(*navigator, member);
    });
    MemberSignIn::setSignOut(
        [](QWidget *context) { MemberSessionRoot::instance().signOut(Navigator::of(context)); });
}
