#include "fake_backend.h"
#include "integration/notification_recorder.h"
#include "plugins/linux_desktop_notifications.h"
#include "services/platform/platform_registry.h"
#include "services/session/notification_service.h"
#include "services/session/ntfy_service.h"
#include "services/session/ticket_notification_service.h"
#include "support/member_session_fixture.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;

// The member's session notices end to end: the fake backend over real TLS, the real Linux
// notification facility, and a notification server on the test's private session bus.
class SessionNoticesTest : public MemberSessionFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        MemberSessionFixture::SetUp();
        PlatformRegistry::instance().set<DesktopNotifications>(
            std::make_shared<LinuxDesktopNotifications>());
    }

    void TearDown() override
    {
        MemberSessionFixture::TearDown();
        PlatformRegistry::instance().remove<DesktopNotifications>();
    }

    NotificationRecorder server;
};

TEST_F(SessionNoticesTest, APushedMessageReachesTheDesktopEscaped)
{
    const QString streamPath = QStringLiteral("/ntfy/kalvoro_m-1001/json");
    backend.setRoute("GET", "/api/auth/ntfy_token.php",
                     FakeResponse::json(R"({"success":true,"ntfy_token":"tk-1"})"));
    FakeResponse stream;
    stream.stream = true;
    stream.contentType = "application/x-ndjson";
    backend.setRoute("GET", streamPath, stream);

    NtfyService::instance().start(QStringLiteral("M-1001"));
    ASSERT_TRUE(waitUntil([&] { return backend.openStreamCount(streamPath) == 1; }, 5s));
    backend.pushStreamLine(
        streamPath,
        R"({"event":"message","title":"Vorstand <b>&</b> Co","message":"<a href=\"x\">hier</a>"})");
    ASSERT_TRUE(waitUntil([&] { return server.calls.size() == 1; }, 5s));
    EXPECT_EQ(server.calls[0].summary, "Vorstand &lt;b&gt;&amp;&lt;/b&gt; Co");
    EXPECT_EQ(server.calls[0].body, "&lt;a href=&quot;x&quot;&gt;hier&lt;/a&gt;");

    NtfyService::instance().stop();
    backend.pushStreamLine(streamPath, R"({"event":"message","title":"nach dem Ende"})");
    spinFor(300ms);
    EXPECT_EQ(server.calls.size(), 1);
}

TEST_F(SessionNoticesTest, TicketNoticesGoStraightToTheDesktopOnePerTicket)
{
    const QString pollPath = QStringLiteral("/api/tickets/poll_notifications_member.php");
    backend.enqueue(
        "POST", pollPath,
        FakeResponse::json(R"({"success":true,"count":2,"notifications":[)"
                           R"({"title":"Drucker","message":"in Arbeit","ticket_id":1234},)"
                           R"({"title":"Drucker","message":"erledigt","ticket_id":2234}]})"));
    runTask(TicketNotificationService::instance().start(QStringLiteral("M-1001")), 10s);

    // Both notices are about ticket ids with one notice id: the second replaces the first.
    ASSERT_EQ(server.calls.size(), 2);
    EXPECT_EQ(server.calls[1].body, "erledigt");
    EXPECT_EQ(server.calls[1].replacesId, server.calls[0].returnedId);
    EXPECT_EQ(server.onScreen.size(), 1);
}
