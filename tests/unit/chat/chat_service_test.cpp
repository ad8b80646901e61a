#include "fake_backend.h"
#include "services/api/api_service.h"
#include "services/chat/chat_service.h"
#include "services/core/logger_service.h"
#include "services/platform/platform_registry.h"
#include "services/session/notification_service.h"
#include "support/backend_environment.h"
#include "support/fake_desktop_notifications.h"
#include "support/fake_storage.h"
#include "support/manual_timers.h"
#include "support/run_task.h"
#include "utils/coro/detach.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace chat_service_test {

using AuthReply = FakeChatServer::AuthReply;

QCoro::Task<> storeResult(QCoro::Task<bool> task, std::shared_ptr<std::optional<bool>> out)
{
    *out = co_await std::move(task);
}

// Everything the service's streams carried, in order, as one line per event.
struct StreamLog : QObject
{
    QStringList events;
    QList<ChatMessage> messages;
    QStringList errors;
    QList<bool> connection;

    explicit StreamLog(ChatService &service)
    {
        QObject::connect(&service, &ChatService::messageStream, this, [this](const ChatMessage &m) {
            messages.append(m);
            events << "message " + m.message;
        });
        QObject::connect(&service, &ChatService::connectionStream, this, [this](bool connected) {
            connection.append(connected);
            events << QStringLiteral("connection %1").arg(connected);
        });
        QObject::connect(&service, &ChatService::errorStream, this, [this](const QString &e) {
            errors.append(e);
            events << "error " + e;
        });
        QObject::connect(&service, &ChatService::typingStream, this,
                         [this](const TypingEvent &e) { events << "typing " + e.userName; });
        QObject::connect(&service, &ChatService::callOfferStream, this,
                         [this](const CallOfferEvent &e) {
                             events << QStringLiteral("call_offer %1").arg(e.conversationId);
                         });
        QObject::connect(&service, &ChatService::callAnswerStream, this,
                         [this](const CallAnswerEvent &e) {
                             events << QStringLiteral("call_answer %1").arg(e.conversationId);
                         });
        QObject::connect(&service, &ChatService::callRejectedStream, this,
                         [this](const CallRejectedEvent &e) {
                             events << QStringLiteral("call_rejected %1").arg(e.conversationId);
                         });
        QObject::connect(&service, &ChatService::callEndedStream, this,
                         [this](const CallEndedEvent &e) {
                             events << QStringLiteral("call_ended %1").arg(e.conversationId);
                         });
        QObject::connect(&service, &ChatService::iceCandidateStream, this,
                         [this](const IceCandidateEvent &e) {
                             events << QStringLiteral("ice_candidate %1").arg(e.conversationId);
                         });
        QObject::connect(&service, &ChatService::callBusyStream, this,
                         [this](qint64 id) { events << QStringLiteral("call_busy %1").arg(id); });
        QObject::connect(&service, &ChatService::readReceiptStream, this,
                         [this](const ReadReceiptEvent &e) {
                             events << QStringLiteral("read_receipt %1").arg(e.conversationId);
                         });
        QObject::connect(&service, &ChatService::messageExpiredStream, this,
                         [this](const MessageExpiredEvent &e) {
                             events << QStringLiteral("message_expired %1").arg(e.conversationId);
                         });
        QObject::connect(&service, &ChatService::reactionUpdateStream, this,
                         [this](const ReactionUpdateEvent &e) {
                             events << QStringLiteral("reaction_update %1").arg(e.conversationId);
                         });
    }
};

} // namespace chat_service_test

using namespace chat_service_test;

class ChatServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.start());
        environment.emplace(backend, BackendEnvironment::Trust::System);
        PlatformRegistry::instance().set<DesktopNotifications>(notifier);
        NotificationService::resetForTests();
        LoggerService::instance().resetForTests();
        ApiService::resetForTests();
        ChatService::resetForTests();
        // Each reconnection waits its whole step, so advancing by a step always reaches it.
        service().setJitterForTests([] { return 1.0; });
        streams = std::make_unique<StreamLog>(service());
    }

    void TearDown() override
    {
        streams.reset();
        ChatService::resetForTests();
        spinFor(30ms); // lets the closed sockets wind down before the backend goes
        PlatformRegistry::instance().remove<DesktopNotifications>();
        NotificationService::resetForTests();
        ApiService::resetForTests();
        LoggerService::instance().resetForTests();
        environment.reset();
    }

    static ChatService &service() { return ChatService::instance(); }
    FakeChatServer &chat() { return backend.chat(); }

    void saveToken(const QString &token)
    {
        runTask(ApiService::instance().saveTokens(token, QStringLiteral("refresh-1"),
                                                  QStringLiteral("A12345")));
    }

    bool connectNow(const QString &number) { return runTask(service().connect(number), 10s); }

    std::shared_ptr<std::optional<bool>> startConnect(const QString &number, bool guest = false)
    {
        auto out = std::make_shared<std::optional<bool>>();
        detach(
            storeResult(guest ? service().connectAsGuest(number) : service().connect(number), out),
            "TEST");
        return out;
    }

    bool waitForFrames(int connection, int count)
    {
        return waitUntil([&] { return chat().frames(connection).size() >= count; }, 5s);
    }

    // Lets time pass on the timers in slices, with the network served in between, so the
    // pongs to the keep-alive's pings come in as they would.
    void passTime(std::chrono::milliseconds duration)
    {
        for (auto left = duration; left > 0ms; left -= std::min(left, 5000ms)) {
            timers.advance(std::min(left, 5000ms));
            spinFor(20ms);
        }
    }

    QStringList logMessages() const
    {
        QStringList messages;
        for (const LogEntry &entry : LoggerService::instance().buffer())
            messages << entry.message;
        return messages;
    }

    ManualTimers timers;
    FakeStorage storage;
    FakeBackend backend;
    std::optional<BackendEnvironment> environment;
    std::shared_ptr<FakeDesktopNotifications> notifier =
        std::make_shared<FakeDesktopNotifications>();
    std::unique_ptr<StreamLog> streams;
};

// ---- Identity ---------------------------------------------------------------------------

TEST_F(ChatServiceTest, AuthenticatesTheMemberWithTheTokenAndTheGuestWithout)
{
    saveToken(QStringLiteral("T"));
    ASSERT_TRUE(connectNow(QStringLiteral("A12345")));
    EXPECT_EQ(chat().frames(1),
              QStringList{R"({"type":"auth","mitgliedernummer":"A12345","token":"T"})"});
    EXPECT_TRUE(service().isConnected());
    EXPECT_EQ(service().mitgliedernummer(), QStringLiteral("A12345"));
    EXPECT_EQ(streams->connection, QList<bool>{true});
    EXPECT_TRUE(logMessages().contains("Sending auth for A12345 (token: present)"));
    EXPECT_TRUE(logMessages().contains("Connect result: true"));

    // The anonymous chat's guest: a socket of its own, never a token, although one is held.
    ASSERT_TRUE(runTask(service().connectAsGuest(QStringLiteral("G-77")), 10s));
    ASSERT_TRUE(waitForFrames(2, 1));
    EXPECT_EQ(chat().frames(2), QStringList{R"({"type":"auth","mitgliedernummer":"G-77"})"});
    EXPECT_TRUE(service().isGuest());

    // Back to the member: a third socket, with the token again.
    ASSERT_TRUE(connectNow(QStringLiteral("A12345")));
    EXPECT_EQ(chat().frames(3),
              QStringList{R"({"type":"auth","mitgliedernummer":"A12345","token":"T"})"});
    EXPECT_EQ(chat().connectionCount(), 3);
    EXPECT_EQ(chat().openConnectionCount(), 1);
}

TEST_F(ChatServiceTest, WithoutATokenTheKeyIsLeftOutAndTheLogSaysMissing)
{
    ASSERT_TRUE(connectNow(QStringLiteral("A12345")));
    EXPECT_EQ(chat().frames(1), QStringList{R"({"type":"auth","mitgliedernummer":"A12345"})"});
    EXPECT_TRUE(logMessages().contains("Sending auth for A12345 (token: MISSING)"));
}

TEST_F(ChatServiceTest, TheTokenReachesNoLogEntryOrUpload)
{
    const QString token = QStringLiteral("tok-7f3c9a-secret");
    saveToken(token);
    ASSERT_TRUE(connectNow(QStringLiteral("A12345")));
    service().joinConversation(42);
    service().sendMessage(42, QStringLiteral("Hallo"));
    chat().sendToAll(R"({"type":"new_message","conversation_id":42,"message":"Hi"})");
    ASSERT_TRUE(waitUntil([&] { return streams->messages.size() == 1; }, 5s));
    chat().dropAll();
    ASSERT_TRUE(waitUntil([&] { return streams->connection.size() == 2; }, 5s));
    timers.advance(1s);
    ASSERT_TRUE(waitForFrames(2, 2));

    for (const LogEntry &entry : LoggerService::instance().buffer())
        EXPECT_FALSE(entry.message.contains(token)) << entry.message.toStdString();
    for (const LogEntry &entry : LoggerService::instance().pendingUploads())
        EXPECT_FALSE(entry.message.contains(token)) << entry.message.toStdString();
    // Frames sent are not logged at all; frames received are, shortened.
    EXPECT_FALSE(logMessages().join('\n').contains("\"type\":\"message\""));
    EXPECT_TRUE(logMessages().contains(
        R"(WS received: {"type":"new_message","conversation_id":42,"message":"Hi"}...)"));
}

TEST_F(ChatServiceTest, SameNumberSendsNothingAnotherNumberClosesTheOldSocketFirst)
{
    ASSERT_TRUE(connectNow(QStringLiteral("A12345")));
    service().joinConversation(42);
    ASSERT_TRUE(waitForFrames(1, 2));

    ASSERT_TRUE(connectNow(QStringLiteral("A12345")));
    spinFor(50ms);
    EXPECT_EQ(chat().frames(1).size(), 2);
    EXPECT_EQ(chat().connectionCount(), 1);
    EXPECT_TRUE(logMessages().contains("Already connected, returning true"));

    ASSERT_TRUE(connectNow(QStringLiteral("B67890")));
    ASSERT_TRUE(waitUntil([&] { return chat().events().contains("closed 1"); }, 5s));
    const QStringList events = chat().events();
    EXPECT_LT(events.indexOf("closed 1"), events.indexOf("frame 2 auth"))
        << events.join(", ").toStdString();
    // The old member's conversation is not carried over.
    EXPECT_EQ(chat().frames(2), QStringList{R"({"type":"auth","mitgliedernummer":"B67890"})"});
    EXPECT_TRUE(service().joinedConversations().isEmpty());
    EXPECT_EQ(streams->connection, (QList<bool>{true, false, true}));
}

TEST_F(ChatServiceTest, OverlappingConnectsShareOneSocket)
{
    const auto first = startConnect(QStringLiteral("A12345"));
    const auto second = startConnect(QStringLiteral("A12345"));
    ASSERT_TRUE(waitUntil([&] { return first->has_value() && second->has_value(); }, 5s));
    EXPECT_TRUE(**first);
    EXPECT_TRUE(**second);
    EXPECT_EQ(chat().connectionCount(), 1);
    EXPECT_EQ(chat().frames(1).size(), 1);
}

// ---- Frames both ways -------------------------------------------------------------------

TEST_F(ChatServiceTest, EverySendOperationWritesItsFrame)
{
    ASSERT_TRUE(connectNow(QStringLiteral("A12345")));
    chat().clearRecords();
    service().joinConversation(42);
    service().sendTyping(42);
    service().sendMessage(42, QStringLiteral("Grüße, \"Team\" 👋"));
    service().sendReadReceipt(42, {501, 502});
    service().sendReactionUpdate(42, 501, QStringLiteral("love"));
    service().sendReactionUpdate(42, 501, QString());
    service().sendCallOffer(42, QStringLiteral("v=0\r\no=- 1 2 IN IP4 127.0.0.1"),
                            QStringLiteral("offer"));
    service().sendCallAnswer(42, QStringLiteral("v=0"), QStringLiteral("answer"));
    service().sendCallReject(42, QStringLiteral("busy"));
    service().sendCallEnd(42);
    service().sendIceCandidate(42, QStringLiteral("candidate:1 1 udp 2122260223 127.0.0.1 5000"),
                               QStringLiteral("0"), 1);
    service().leaveConversation(42);

    const QStringList expected = {
        R"({"type":"join","conversation_id":42})",
        R"({"type":"typing","conversation_id":42})",
        R"({"type":"message","conversation_id":42,"message":"Grüße, \"Team\" 👋"})",
        R"({"type":"read_receipt","conversation_id":42,"message_ids":[501,502],"status":"read"})",
        R"({"type":"reaction_update","conversation_id":42,"message_id":501,"reaction":"love"})",
        R"({"type":"reaction_update","conversation_id":42,"message_id":501,"reaction":""})",
        R"({"type":"call_offer","conversation_id":42,"sdp":"v=0\r\no=- 1 2 IN IP4 127.0.0.1","sdp_type":"offer"})",
        R"({"type":"call_answer","conversation_id":42,"sdp":"v=0","sdp_type":"answer"})",
        R"({"type":"call_reject","conversation_id":42,"reason":"busy"})",
        R"({"type":"call_end","conversation_id":42})",
        R"({"type":"ice_candidate","conversation_id":42,"candidate":"candidate:1 1 udp 2122260223 127.0.0.1 5000","sdp_mid":"0","sdp_mline_index":1})",
        R"({"type":"leave","conversation_id":42})",
    };
    ASSERT_TRUE(waitForFrames(1, int(expected.size())));
    EXPECT_EQ(chat().frames(1), expected);
    EXPECT_TRUE(logMessages().contains("Joining conversation 42"));
    EXPECT_TRUE(service().joinedConversations().isEmpty());
}

TEST_F(ChatServiceTest, SendsWithoutASocketDoNothing)
{
    service().sendTyping(42);
    service().joinConversation(42);
    service().sendCallEnd(42);
    spinFor(50ms);
    EXPECT_EQ(chat().connectionCount(), 0);
    EXPECT_TRUE(streams->events.isEmpty());
    EXPECT_TRUE(service().joinedConversations().isEmpty());
}

TEST_F(ChatServiceTest, EveryServerFrameReachesItsStreamInOrder)
{
    ASSERT_TRUE(connectNow(QStringLiteral("A12345")));
    streams->events.clear();
    const char *frames[] = {
        R"({"type":"joined","conversation_id":42})",
        R"({"type":"typing","user_name":"Eva","is_admin":true})",
        R"({"type":"new_message","conversation_id":42,"sender_id":7,"message":"Hallo"})",
        R"({"type":"call_offer","conversation_id":42,"sdp":"v=0"})",
        R"({"type":"call_answer","conversation_id":42})",
        R"({"type":"call_rejected","conversation_id":42})",
        R"({"type":"call_ended","conversation_id":42})",
        R"({"type":"ice_candidate","conversation_id":42})",
        R"({"type":"call_busy"})",
        R"({"type":"read_receipt","conversation_id":42,"message_ids":[1]})",
        R"({"type":"message_expired","conversation_id":42,"message_ids":[1]})",
        R"({"type":"reaction_update","conversation_id":42,"message_id":1,"reaction":"love"})",
        R"({"type":"error","error":"Not joined"})",
        R"({"type":"error"})",
        R"({"type":"user_left"})",
        R"({"type":"something_new"})",
        "kein JSON",
        R"({"type":"typing","user_name":"nach dem Fehler"})",
        R"({"type":"auth_success"})",
    };
    for (const char *frame : frames)
        chat().sendToAll(QString::fromUtf8(frame));
    const QStringList expected = {
        "typing Eva",
        "message Hallo",
        "call_offer 42",
        "call_answer 42",
        "call_rejected 42",
        "call_ended 42",
        "ice_candidate 42",
        "call_busy 0",
        "read_receipt 42",
        "message_expired 42",
        "reaction_update 42",
        "error Not joined",
        "error Unknown error",
        "error Failed to parse message: the frame is not JSON",
        "typing nach dem Fehler",
        // A second "auth_success" on the same socket says true again, with no error.
        "connection 1",
    };
    ASSERT_TRUE(waitUntil([&] { return streams->events.size() >= expected.size(); }, 5s));
    QStringList events = streams->events;
    // The parse error carries the reader's own words after its fixed start.
    for (QString &event : events) {
        if (event.startsWith("error Failed to parse message: the frame is not JSON"))
            event = "error Failed to parse message: the frame is not JSON";
    }
    EXPECT_EQ(events, expected);
    // Calls are traced in the log; the offer's notice follows its event.
    const QStringList log = logMessages();
    for (const char *line :
         {"📞📞📞 WebSocket: CALL_OFFER received!", "📞 From:  ()", "📞 Conversation: 42",
          "📞 SDP Type: offer", "📞 SDP Length: 3 characters", "📞 CallOfferEvent added to stream",
          "📞 Incoming call notification shown", "✅✅✅ WebSocket: CALL_ANSWER received!",
          "✅ CallAnswerEvent added to stream", "🛑 Reason: no reason specified",
          "🛑 CallEndedEvent added to stream", "🧊 SDP MLine Index: 0",
          "🧊 IceCandidateEvent added to stream"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(line))) << line;
    EXPECT_LT(log.indexOf(QStringLiteral("📞 CallOfferEvent added to stream")),
              log.indexOf(QStringLiteral("📞 Incoming call notification shown")));
    ASSERT_TRUE(waitUntil([&] { return notifier->posted.size() == 2; }, 2s));
    spinFor(50ms);
    ASSERT_EQ(notifier->posted.size(), 2); // the message's and the offer's
    EXPECT_EQ(notifier->posted[0].payload, "chat_42");
    EXPECT_EQ(notifier->posted[1].payload, "call_42");
}

TEST_F(ChatServiceTest, OwnMessagesStayUntranslatedAndRaiseNoNotice)
{
    ASSERT_TRUE(connectNow(QStringLiteral("17")));
    chat().sendToAll(R"({"type":"new_message","conversation_id":942,"sender_id":17,)"
                     R"("message":"Original","translated_message":"Translated"})");
    chat().sendToAll(
        R"({"type":"new_message","conversation_id":942,"sender_id":3,)"
        R"("sender_name":"Eva","message":"Original","translated_message":"Translated"})");
    ASSERT_TRUE(waitUntil([&] { return streams->messages.size() == 2; }, 5s));
    EXPECT_TRUE(streams->messages[0].isOwn);
    EXPECT_EQ(streams->messages[0].message, "Original");
    EXPECT_FALSE(streams->messages[1].isOwn);
    EXPECT_EQ(streams->messages[1].message, "Translated");
    EXPECT_TRUE(logMessages().contains("ChatService: Skipping notification for own message"));

    ASSERT_TRUE(waitUntil([&] { return !notifier->posted.isEmpty(); }, 2s));
    spinFor(50ms);
    ASSERT_EQ(notifier->posted.size(), 1);
    const DesktopNotifications::Notice &notice = notifier->posted[0];
    EXPECT_EQ(notice.id, 142);
    EXPECT_EQ(notice.title, "Neue Nachricht von Eva");
    EXPECT_EQ(notice.body, "Translated");
    EXPECT_EQ(notice.payload, "chat_942");
}

TEST_F(ChatServiceTest, ReceivedFramesAreLoggedByTheirFirstHundredCharacters)
{
    ASSERT_TRUE(connectNow(QStringLiteral("A12345")));
    const QString sdp(300, QLatin1Char('x'));
    const QString frame = R"({"type":"call_answer","conversation_id":42,"sdp":")" + sdp + "\"}";
    chat().sendToAll(frame);
    ASSERT_TRUE(waitUntil([&] { return streams->events.contains("call_answer 42"); }, 5s));
    EXPECT_TRUE(logMessages().contains("WS received: " + frame.left(100) + "..."));
    EXPECT_TRUE(logMessages().contains(R"(WS received: {"type":"auth_success"}...)"));
}

// ---- The verdict on "auth" --------------------------------------------------------------

TEST_F(ChatServiceTest, ARefusalGivesFalseKeepsTheSocketAndAsksForNoRefresh)
{
    saveToken(QStringLiteral("T"));
    chat().enqueueAuthReply(AuthReply::Error, QStringLiteral("Token abgelaufen"));
    chat().enqueueAuthReply(AuthReply::ErrorWithoutText);
    EXPECT_FALSE(connectNow(QStringLiteral("A12345")));
    EXPECT_EQ(streams->errors, QStringList{"Token abgelaufen"});
    EXPECT_FALSE(service().isConnected());
    spinFor(50ms);
    EXPECT_EQ(chat().openConnectionCount(), 1);
    EXPECT_TRUE(streams->connection.isEmpty());

    // The next connect gives that socket up for a new one.
    EXPECT_FALSE(connectNow(QStringLiteral("A12345")));
    EXPECT_EQ(streams->errors, (QStringList{"Token abgelaufen", "Authentication failed"}));
    ASSERT_TRUE(waitUntil([&] { return !chat().isOpen(1); }, 5s));
    EXPECT_EQ(chat().connectionCount(), 2);
    EXPECT_TRUE(backend.requestsTo("/api/auth/refresh.php").isEmpty());
    // Nothing reconnects a refused socket on its own.
    passTime(60s);
    EXPECT_EQ(chat().connectionCount(), 2);
}

TEST_F(ChatServiceTest, ALateSuccessConnectsAfterTheTimeout)
{
    chat().setAuthReply(AuthReply::Never);
    const auto result = startConnect(QStringLiteral("A12345"));
    ASSERT_TRUE(waitForFrames(1, 1));
    timers.advance(9999ms);
    spinFor(20ms);
    EXPECT_FALSE(result->has_value());
    timers.advance(1ms);
    ASSERT_TRUE(waitUntil([&] { return result->has_value(); }, 2s));
    EXPECT_FALSE(**result);
    EXPECT_EQ(streams->errors, QStringList{"Connection timeout"});
    EXPECT_TRUE(logMessages().contains("Connection timeout after 10s"));
    EXPECT_TRUE(logMessages().contains("Connect result: false"));

    timers.advance(2s);
    chat().send(1, R"({"type":"auth_success"})");
    ASSERT_TRUE(waitUntil([&] { return service().isConnected(); }, 5s));
    EXPECT_EQ(streams->connection, QList<bool>{true});
    EXPECT_EQ(chat().connectionCount(), 1);
}

// ---- Failures, reconnection and keep-alive ----------------------------------------------

TEST_F(ChatServiceTest, ASocketThatCannotOpenReportsAndRetries)
{
    environment.reset(); // the API host is a refused port on 127.0.0.1 now
    EXPECT_FALSE(connectNow(QStringLiteral("A12345")));
    ASSERT_EQ(streams->errors.size(), 1);
    EXPECT_TRUE(streams->errors[0].startsWith("Failed to connect: "));
    EXPECT_TRUE(streams->errors[0].contains("Connection refused"))
        << streams->errors[0].toStdString();
    EXPECT_TRUE(streams->connection.isEmpty());
    EXPECT_TRUE(logMessages().contains("Connect failed: " + streams->errors[0].mid(19)));

    // The backend comes back: the next attempt, within the first step, gets through.
    environment.emplace(backend, BackendEnvironment::Trust::System);
    timers.advance(1s);
    ASSERT_TRUE(waitUntil([&] { return service().isConnected(); }, 5s));
    EXPECT_EQ(chat().frames(1), QStringList{R"({"type":"auth","mitgliedernummer":"A12345"})"});
}

TEST_F(ChatServiceTest, TheSocketTrustsTheSystemRootsNotThePins)
{
    environment.emplace(backend, BackendEnvironment::Trust::Pinned);
    EXPECT_FALSE(connectNow(QStringLiteral("A12345")));
    ASSERT_EQ(streams->errors.size(), 1);
    EXPECT_TRUE(streams->errors[0].startsWith("Failed to connect: TLS handshake failed"))
        << streams->errors[0].toStdString();
    EXPECT_EQ(chat().connectionCount(), 0);
}

struct DropCase
{
    const char *name;
    void (FakeChatServer::*end)(int);
};

void PrintTo(const DropCase &c, std::ostream *out)
{
    *out << c.name;
}

class ChatServiceDropTest : public ChatServiceTest, public ::testing::WithParamInterface<DropCase>
{
};

TEST_P(ChatServiceDropTest, ReopensWithinTheFirstStepAndJoinsAgain)
{
    ASSERT_TRUE(connectNow(QStringLiteral("A12345")));
    service().joinConversation(42);
    service().joinConversation(43);
    service().leaveConversation(43);
    ASSERT_TRUE(waitForFrames(1, 4));

    (chat().*GetParam().end)(1);
    ASSERT_TRUE(waitUntil([&] { return streams->connection.size() == 2; }, 5s));
    EXPECT_EQ(streams->connection, (QList<bool>{true, false}));
    EXPECT_FALSE(service().isConnected());
    // The server ending the socket, cleanly or not, is a close, not an error.
    EXPECT_TRUE(streams->errors.isEmpty()) << streams->errors.join(" | ").toStdString();
    EXPECT_TRUE(logMessages().contains("WS connection closed"));
    timers.advance(999ms);
    spinFor(30ms);
    EXPECT_EQ(chat().connectionCount(), 1);
    timers.advance(1ms);
    ASSERT_TRUE(waitForFrames(2, 2));
    EXPECT_EQ(chat().frames(2), (QStringList{R"({"type":"auth","mitgliedernummer":"A12345"})",
                                             R"({"type":"join","conversation_id":42})"}));
    EXPECT_EQ(streams->connection, (QList<bool>{true, false, true}));
}

INSTANTIATE_TEST_SUITE_P(Ends, ChatServiceDropTest,
                         ::testing::Values(DropCase{"clean close", &FakeChatServer::close},
                                           DropCase{"abrupt drop", &FakeChatServer::drop}),
                         [](const ::testing::TestParamInfo<DropCase> &dropCase) {
                             return std::string(dropCase.param.name) == "clean close"
                                        ? "CleanClose"
                                        : "AbruptDrop";
                         });

TEST_F(ChatServiceTest, ABrokenConnectionIsAConnectionErrorAndReopens)
{
    ASSERT_TRUE(connectNow(QStringLiteral("A12345")));
    // A frame header with the reserved bits set: no server may send it.
    chat().sendRaw(1, QByteArray("\xf1\x00", 2));
    ASSERT_TRUE(waitUntil([&] { return streams->connection.size() == 2; }, 5s));
    ASSERT_EQ(streams->errors.size(), 1) << streams->errors.join(" | ").toStdString();
    EXPECT_TRUE(streams->errors[0].startsWith("Connection error: "))
        << streams->errors[0].toStdString();
    EXPECT_TRUE(logMessages().contains("WS error: " + streams->errors[0].mid(18)));
    timers.advance(1s);
    ASSERT_TRUE(waitUntil([&] { return service().isConnected(); }, 5s));
}

TEST_F(ChatServiceTest, WaitsDoubleUpToThirtySecondsAndStartAgainAfterSuccess)
{
    ASSERT_TRUE(connectNow(QStringLiteral("A12345")));
    // From now on every socket opens but is never answered, and the server drops it.
    chat().setAuthReply(AuthReply::Never);
    const auto reconnectLines = [] {
        QStringList lines;
        for (const LogEntry &entry : LoggerService::instance().buffer()) {
            if (entry.message.startsWith("Reconnecting in "))
                lines << entry.message;
        }
        return lines;
    };
    for (int connection = 1; connection <= 7; ++connection) {
        chat().drop(connection);
        ASSERT_TRUE(waitUntil([&] { return reconnectLines().size() == connection; }, 5s));
        const qint64 step = std::min<qint64>(1000LL << (connection - 1), 30000);
        timers.advance(std::chrono::milliseconds(step - 1));
        spinFor(30ms);
        EXPECT_EQ(chat().connectionCount(), connection) << "opened early after drop " << connection;
        timers.advance(1ms);
        ASSERT_TRUE(waitForFrames(connection + 1, 1)) << connection;
    }
    EXPECT_EQ(reconnectLines(), (QStringList{"Reconnecting in 1000 ms", "Reconnecting in 2000 ms",
                                             "Reconnecting in 4000 ms", "Reconnecting in 8000 ms",
                                             "Reconnecting in 16000 ms", "Reconnecting in 30000 ms",
                                             "Reconnecting in 30000 ms"}));

    // An "auth_success" starts the steps again.
    chat().send(8, R"({"type":"auth_success"})");
    ASSERT_TRUE(waitUntil([&] { return service().isConnected(); }, 5s));
    chat().drop(8);
    ASSERT_TRUE(waitUntil([&] { return !service().isConnected(); }, 5s));
    timers.advance(1s);
    ASSERT_TRUE(waitForFrames(9, 1));
}

TEST_F(ChatServiceTest, EachWaitLiesBetweenHalfAndAllOfTheStep)
{
    for (const double jitter : {0.0, 0.5, 1.0}) {
        ChatService::resetForTests();
        service().setJitterForTests([jitter] { return jitter; });
        const int before = chat().connectionCount();
        ASSERT_TRUE(connectNow(QStringLiteral("A12345")));
        chat().drop(before + 1);
        ASSERT_TRUE(waitUntil([&] { return !service().isConnected(); }, 5s));
        const auto wait = std::chrono::milliseconds(qint64(500 + 500 * jitter));
        timers.advance(wait - 1ms);
        spinFor(30ms);
        EXPECT_EQ(chat().connectionCount(), before + 1) << jitter;
        timers.advance(1ms);
        EXPECT_TRUE(waitUntil([&] { return chat().connectionCount() == before + 2; }, 5s))
            << jitter;
    }
}

TEST_F(ChatServiceTest, ASilentServerIsLeftAfterTheSecondUnansweredPing)
{
    ASSERT_TRUE(connectNow(QStringLiteral("A12345")));
    // An answering server keeps the socket through many pings.
    for (int ping = 0; ping < 3; ++ping) {
        timers.advance(20s);
        spinFor(100ms); // the pong comes over the network
    }
    EXPECT_TRUE(service().isConnected());
    EXPECT_EQ(chat().connectionCount(), 1);

    chat().setSilent(true);
    timers.advance(20s);
    spinFor(100ms);
    EXPECT_TRUE(service().isConnected());
    timers.advance(20s);
    ASSERT_TRUE(waitUntil([&] { return !service().isConnected(); }, 2s));
    EXPECT_EQ(streams->connection, (QList<bool>{true, false}));
    EXPECT_TRUE(logMessages().contains("WS keep-alive: no pong within 20s"));
    // And then tries again.
    chat().setSilent(false);
    timers.advance(1s);
    ASSERT_TRUE(waitUntil([&] { return service().isConnected(); }, 5s));
    EXPECT_EQ(chat().connectionCount(), 2);
}

TEST_F(ChatServiceTest, AfterDisconnectNothingFollows)
{
    ASSERT_TRUE(connectNow(QStringLiteral("A12345")));
    service().joinConversation(42);
    ASSERT_TRUE(waitForFrames(1, 2));
    service().disconnect();
    EXPECT_EQ(streams->connection, (QList<bool>{true, false}));
    EXPECT_FALSE(service().isConnected());
    EXPECT_TRUE(service().joinedConversations().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return chat().openConnectionCount() == 0; }, 5s));

    streams->events.clear();
    chat().sendToAll(R"({"type":"new_message","conversation_id":42,"message":"zu spät"})");
    service().sendTyping(42);
    timers.advance(120s);
    spinFor(50ms);
    EXPECT_TRUE(streams->events.isEmpty());
    EXPECT_TRUE(notifier->posted.isEmpty());
    EXPECT_EQ(chat().connectionCount(), 1);
    EXPECT_EQ(chat().frames(1).size(), 2);
}

TEST_F(ChatServiceTest, AConnectBeforeTheNextStepReconnectsAtOnce)
{
    ASSERT_TRUE(connectNow(QStringLiteral("A12345")));
    chat().drop(1);
    ASSERT_TRUE(waitUntil([&] { return !service().isConnected(); }, 5s));
    ASSERT_TRUE(connectNow(QStringLiteral("A12345")));
    EXPECT_EQ(chat().connectionCount(), 2);
    // The pending reconnection was dropped with it.
    passTime(60s);
    EXPECT_EQ(chat().connectionCount(), 2);
}
