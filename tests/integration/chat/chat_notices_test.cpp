#include "fake_backend.h"
#include "integration/notification_recorder.h"
#include "plugins/linux_desktop_notifications.h"
#include "services/api/api_service.h"
#include "services/chat/chat_service.h"
#include "services/core/logger_service.h"
#include "services/platform/platform_registry.h"
#include "services/session/notification_service.h"
#include "support/backend_environment.h"
#include "support/fake_storage.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;

namespace chat_notices_test {

struct NoticeCase
{
    const char *name;
    const char *frame;
    // The notice expected, or none (an empty summary).
    const char *summary;
    const char *body;
    uchar urgency;
    // The notice replaces the one of this earlier case (its index), or -1 for a new one.
    int replaces;
};

// In order: each row's notice is compared with what the notification server received for it.
const NoticeCase kCases[] = {
    {"staff message",
     R"({"type":"new_message","conversation_id":42,"sender_id":7,)"
     R"("sender_name":"Eva & Co","sender_role":"support","message":"Hallo"})",
     "Neue Nachricht von Eva &amp; Co", "Hallo", 1, -1},
    // 942 and 42 give the same notice id, 100 + (conversation id mod 900).
    {"same notice id",
     R"({"type":"new_message","conversation_id":942,"sender_id":7,)"
     R"("sender_name":"Eva","message":"Noch da?"})",
     "Neue Nachricht von Eva", "Noch da?", 1, 0},
    {"another conversation",
     R"({"type":"new_message","conversation_id":43,"sender_id":7,)"
     R"("sender_name":"Eva","message":"Andere"})",
     "Neue Nachricht von Eva", "Andere", 1, -1},
    {"urgent flag",
     R"({"type":"new_message","conversation_id":42,"sender_id":2,)"
     R"("sender_name":"Vorstand","message":"Sofort","urgent":true})",
     "🚨 DRINGEND: Vorstand", "Sofort", 2, -1},
    // Every urgent message has the one urgent notice id.
    {"board role",
     R"({"type":"new_message","conversation_id":43,"sender_id":2,)"
     R"("sender_name":"Jan","sender_role":"2. Vorsitzer","message":"Bitte melden"})",
     "🚨 DRINGEND: Jan", "Bitte melden", 2, 3},
    {"urgent 1",
     R"({"type":"new_message","conversation_id":44,"sender_id":2,)"
     R"("sender_name":"Jan","message":"Eins","urgent":1})",
     "🚨 DRINGEND: Jan", "Eins", 2, 4},
    {"urgent as text is ordinary",
     R"({"type":"new_message","conversation_id":45,"sender_id":2,)"
     R"("sender_name":"Jan","message":"Text","urgent":"1"})",
     "Neue Nachricht von Jan", "Text", 1, -1},
    {"own message",
     R"({"type":"new_message","conversation_id":42,"sender_id":9,)"
     R"("sender_mitgliedernummer":"A12345","message":"Meins"})",
     "", "", 0, -1},
    {"translation",
     R"({"type":"new_message","conversation_id":46,"sender_id":7,)"
     R"("sender_name":"Eva","message":"Hallo","translated_message":"Hello"})",
     "Neue Nachricht von Eva", "Hello", 1, -1},
    // Every offer has its notice, whether or not the call rings.
    {"call offer", R"({"type":"call_offer","conversation_id":42,"caller_name":"Eva"})",
     "Eingehender Anruf", "Eva ruft an...", 2, -1},
    {"new login",
     R"({"type":"new_device_login","device_name":"Laptop","ip_address":"203.0.113.9"})",
     "Neue Anmeldung erkannt", "Laptop • 203.0.113.9", 1, -1},
    {"ticket",
     R"({"type":"ticket_notification","ticket_id":1234,"title":"Drucker",)"
     R"("message":"erledigt"})",
     "Drucker", "erledigt", 1, -1},
};

} // namespace chat_notices_test

using namespace chat_notices_test;

// The chat socket's notices end to end: the fake backend's chat socket over real TLS, the real
// Linux notification facility, and a notification server on the test's private session bus.
class ChatNoticesTest : public ::testing::Test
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
        LoggerService::instance().resetForTests();
        ApiService::resetForTests();
        ChatService::resetForTests();
    }

    void TearDown() override
    {
        ChatService::resetForTests();
        spinFor(50ms);
        PlatformRegistry::instance().remove<DesktopNotifications>();
        NotificationService::resetForTests();
        ApiService::resetForTests();
        LoggerService::instance().resetForTests();
        environment.reset();
    }

    NotificationRecorder server;
    FakeStorage storage;
    FakeBackend backend;
    std::optional<BackendEnvironment> environment;
};

TEST_F(ChatNoticesTest, EachFrameRaisesItsNotice)
{
    ChatService &chat = ChatService::instance();
    ASSERT_TRUE(runTask(chat.connect(QStringLiteral("A12345")), 10s));
    // Case index -> the notification server's call for it.
    QList<int> callOf;
    for (const NoticeCase &c : kCases) {
        const int before = int(server.calls.size());
        backend.chat().sendToAll(QString::fromUtf8(c.frame));
        if (*c.summary == '\0') {
            // Nothing may come: the next row's notice will be the next call.
            spinFor(200ms);
            EXPECT_EQ(server.calls.size(), before) << c.name;
            callOf.append(-1);
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return server.calls.size() == before + 1; }, 5s)) << c.name;
        const NotificationRecorder::Call &call = server.calls.last();
        callOf.append(before);
        EXPECT_EQ(call.summary, QString::fromUtf8(c.summary)) << c.name;
        EXPECT_EQ(call.body, QString::fromUtf8(c.body)) << c.name;
        EXPECT_EQ(call.hints.value("urgency").value<uchar>(), c.urgency) << c.name;
        const uint replaced = c.replaces < 0 ? 0 : server.calls[callOf[c.replaces]].returnedId;
        EXPECT_EQ(call.replacesId, replaced) << c.name;
    }
}
