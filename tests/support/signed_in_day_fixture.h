#pragma once

#include "services/api/login_member.h"
#include "support/fake_app_version.h"
#include "support/fake_desktop_notifications.h"
#include "support/manual_timers.h"
#include "support/member_session_fixture.h"
#include "support/scoped_catalogue.h"

#include <QString>

#include <memory>

// A signed-in member's ordinary day (dashboard_routes::answerAnOrdinaryDay) on manual timers
// with the clock at 1 March 2025, 10:00, desktop notifications and the app version stood in:
// what the session's and the dashboard's tests share. A test drops its session or page in its
// TearDown before this one's.
class SignedInDayFixture : public MemberSessionFixture
{
protected:
    void SetUp() override;
    // Ends the chat socket, then what MemberSessionFixture holds, then the stand-ins.
    void TearDown() override;

    // The member signing in: Erika Muster with the fixture's member number and this status.
    static LoginMember loginMember(const QString &status);
    // A support worker's chat message to the member's conversation (77).
    static QString staffMessage(int id, const QString &sender);

    // The session joined the member's support conversation on the chat socket.
    bool joined();
    qsizetype count(const QString &path) const { return backend.requestsTo(path).size(); }

    ScopedCatalogue catalogue;
    ManualTimers timers;
    std::shared_ptr<FakeDesktopNotifications> notifier =
        std::make_shared<FakeDesktopNotifications>();
    std::shared_ptr<FakeAppVersion> appVersion = std::make_shared<FakeAppVersion>();
};
