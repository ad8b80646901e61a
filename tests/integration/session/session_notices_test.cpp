#include "fake_backend.h"
#include "integration/notification_recorder.h"
#include "plugins/linux_desktop_notifications.h"
#include "services/api/api_service.h"
#include "services/core/app_settings.h"
#include "services/core/device_key_service.h"
#include "services/platform/platform_registry.h"
#include "services/session/notification_service.h"
#include "services/session/ntfy_service.h"
#include "services/session/ticket_notification_service.h"
#include "support/backend_environment.h"
#include "support/fake_storage.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;

// The member's session notices end to end: the fake backend over real TLS, the real Linux
// notification facility, and a notification server on the test's private session bus.
class SessionNoticesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(backend.start());
        environment.emplace(backend);
        PlatformRegistry::instance().set<DesktopNotifications>(
            std::make_shared<LinuxDesktopNotifications>());
        NotificationService::resetForTests();
        ApiService::resetForTests();
        runTask(ApiService::instance().saveTokens(QStringLiteral("at-1"), QStringLiteral("rt-1"),
                                                  QStringLiteral("M-1001")));
        NtfyService::resetForTests();
        TicketNotificationService::resetForTests();
    }

    void TearDown() override
    {
        NtfyService::resetForTests();
        TicketNotificationService::resetForTests();
        spinFor(50ms);
        PlatformRegistry::instance().remove<DesktopNotifications>();
        NotificationService::resetForTests();
        ApiService::resetForTests();
        environment.reset();
    }

    NotificationRecorder server;
    FakeStorage storage;
    FakeBackend backend;
    std::optional<BackendEnvironment> environment;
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
    DeviceKeyService::instance().setDeviceKeyForTests(QStringLiteral("dk-4711"));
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
    DeviceKeyService::resetForTests();
}
