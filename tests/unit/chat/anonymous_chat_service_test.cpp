/*
 * Drives the anonymous chat service through start, fetch and send against a fake backend, then
 * checks the returned values, the recorded requests, the stored preferences and the logged errors.
 * The service, the logger and the platform registry are reached through shared instances, so the
 * fixture resets them around each test. Table-driven tests queue one answer per case and clear the
 * log first, so that a logged line can be tied to its case. Fetching and sending need the
 * conversation id of a session, which is why those tests start one before anything else.
 */
#include "fake_anonymous_chat.h"
#include "fake_backend.h"
#include "services/chat/anonymous_chat_answer.h"
#include "services/chat/anonymous_chat_service.h"
#include "services/core/language_service.h"
#include "services/core/logger_service.h"
#include "services/platform/platform_registry.h"
#include "support/backend_environment.h"
#include "support/fake_app_version.h"
#include "support/fake_storage.h"
#include "support/manual_timers.h"
#include "support/run_task.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

// Builds the surroundings of each test from fakes. Googletest makes a new fixture object per test,
// so the members start afresh, while the shared instances have to be reset by hand in SetUp and
// TearDown.
class AnonymousChatServiceTest : public ::testing::Test
{
protected:
    // The backend has to be running before the environment is built on it. If it doesn't start,
    // the ASSERT leaves SetUp and googletest skips the test body but still runs TearDown.
    void SetUp() override
    {
        ASSERT_TRUE(backend.start());
        environment.emplace(backend, BackendEnvironment::Trust::Pinned);
        PlatformRegistry::instance().set<AppVersion>(appVersion);
        LoggerService::instance().resetForTests();
        AnonymousChatService::resetForTests();
    }

    // The service is reset while the environment still stands. The environment is then ended by
    // hand, because as a member it would outlive the storage, which is declared after it and so
    // destroyed before it.
    void TearDown() override
    {
        AnonymousChatService::resetForTests();
        PlatformRegistry::instance().remove<AppVersion>();
        LoggerService::instance().resetForTests();
        environment.reset();
    }

    // Asks for the instance on each call instead of keeping a reference, as tests call
    // resetForTests() halfway through.
    static AnonymousChatService &service() { return AnonymousChatService::instance(); }

    // Waits for the start to finish; an empty optional means that no session came about.
    std::optional<AnonymousChatSession> start() { return runTask(service().startSession()); }

    // The ordered Json type keeps the keys as they were sent, which the checks on key order rely
    // on. A body that isn't JSON throws and so fails the test.
    Json bodyOf(const RecordedRequest &request) const
    {
        return Json::parse(request.body.toStdString());
    }

    // Picks only error entries with the service's own tag, so lines from other parts can't disturb
    // the counts. Entries pile up until the logger is reset, hence the reset at the top of each
    // table loop.
    QStringList errors() const
    {
        QStringList lines;
        for (const LogEntry &entry : LoggerService::instance().buffer()) {
            if (entry.level == LogLevel::error && entry.tag == QLatin1String("AnonChat"))
                lines << entry.message;
        }
        return lines;
    }

    // Queues one answer for the init path, which is served in place of the usual one from the chat
    // fake.
    void answerInit(const QByteArray &body, int status = 200)
    {
        backend.enqueue("POST", FakeAnonymousChat::initPath, FakeResponse::json(body, status));
    }

    FakeBackend backend;
    // Must stay below the backend: members are built in the order of declaration, and this one
    // takes the backend in its initializer.
    FakeAnonymousChat chat{backend};
    // Optional because it can only be built once the backend has started, which happens in SetUp.
    std::optional<BackendEnvironment> environment;
    FakeStorage storage;
    std::shared_ptr<FakeAppVersion> appVersion = std::make_shared<FakeAppVersion>();
};

TEST_F(AnonymousChatServiceTest, FirstStartMakesTheIdAndSendsTheBodyInOrderWithTwoHeaders)
{
    ManualTimers timers;
    // Pinned before the start, since the first open time is taken during it. The 250 milliseconds
    // show that the fraction is kept: 10:00:05.250 UTC must come out as "10:00:05.250Z".
    timers.pinClock(QDateTime(QDate(2025, 3, 1), QTime(10, 0, 5, 250), QTimeZone::utc()));
    const std::optional<AnonymousChatSession> session = start();
    ASSERT_TRUE(session);
    EXPECT_EQ(session->mitgliedernummer, chat.guestNumber);
    EXPECT_EQ(session->name, chat.guestName);
    EXPECT_EQ(session->conversationId, chat.conversationId);

    const QString id = storage.preferences->values.value("anonymous_chat_id").toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(id).hasMatch())
        << id.toStdString();
    EXPECT_EQ(storage.preferences->values.value("anonymous_chat_first_open_at").toString(),
              QStringLiteral("2025-03-01T10:00:05.250Z"));

    const auto requests = backend.requestsTo(FakeAnonymousChat::initPath);
    ASSERT_EQ(requests.size(), 1);
    const Json body = bodyOf(requests.at(0));
    // Collected in the order of sending. A sorting JSON type would put "app_version" second and
    // hide a changed order.
    std::vector<std::string> keys;
    for (auto it = body.begin(); it != body.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"anonymous_id", "language", "platform", "app_version",
                                              "first_open_at"}));
    EXPECT_EQ(body["anonymous_id"], id.toStdString());
    EXPECT_EQ(body["language"], LanguageService::instance().currentCode().toStdString());
    EXPECT_EQ(body["platform"], "macos");
    EXPECT_EQ(body["app_version"], "1.4.2");
    EXPECT_EQ(body["first_open_at"], "2025-03-01T10:00:05.250Z");
    ASSERT_EQ(requests.at(0).headers.size() >= 2, true);
    EXPECT_EQ(requests.at(0).header("Content-Type"), "application/json");
    EXPECT_EQ(requests.at(0).header("User-Agent"), "KALVORO-Mitglied/1.0");
    EXPECT_FALSE(requests.at(0).hasHeader("Authorization"));
    EXPECT_FALSE(requests.at(0).hasHeader("X-Device-Key"));
}

TEST_F(AnonymousChatServiceTest, EveryRequestCarriesOnlyTheTwoHeaders)
{
    const auto session = start();
    ASSERT_TRUE(session);
    runTask(service().fetchMessages(session->conversationId, 0));
    runTask(service().sendMessage(session->conversationId, QStringLiteral("Hallo")));
    // Headers that belong to the HTTP transport and not to the service. They are in lower case
    // because the names are lowered before the lookup.
    const QByteArrayList transport = {"host", "connection", "content-length", "accept-encoding",
                                      "accept-language"};
    ASSERT_EQ(backend.requests().size(), 3);
    for (const RecordedRequest &request : backend.requests()) {
        QByteArrayList own;
        for (const auto &[name, value] : request.headers) {
            if (!transport.contains(name.toLower()))
                own << name.toLower();
        }
        // Compares whole lists, so an extra header, a doubled one or a swapped order fails as
        // well.
        EXPECT_EQ(own, (QByteArrayList{"content-type", "user-agent"}))
            << request.path.toStdString();
    }
}

TEST_F(AnonymousChatServiceTest, ASecondStartSendsTheSameIdAndTimeFromThePreferences)
{
    ASSERT_TRUE(start());
    // A new process: nothing cached, the preferences kept.
    AnonymousChatService::resetForTests();
    ASSERT_TRUE(start());
    // The backend isn't reset along with the service, so it holds the init requests of both
    // starts.
    const auto requests = backend.requestsTo(FakeAnonymousChat::initPath);
    ASSERT_EQ(requests.size(), 2);
    const Json first = bodyOf(requests.at(0));
    const Json second = bodyOf(requests.at(1));
    EXPECT_EQ(first["anonymous_id"], second["anonymous_id"]);
    EXPECT_EQ(first["first_open_at"], second["first_open_at"]);
}

TEST_F(AnonymousChatServiceTest, AShortStoredIdIsReplacedALongOneKeptAndTheFirstOpenTimeStays)
{
    struct Case
    {
        QString stored;
        bool replaced;
    };
    // Length decides, not the characters: 15 letters "a" are valid hex digits and still replaced,
    // while 21 characters with capitals and a hyphen are kept. The exact limit between the two
    // isn't pinned here.
    const Case cases[] = {{QString(15, QLatin1Char('a')), true},
                          {QStringLiteral("ABCDEFGHIJ-0123456789"), false}};
    for (const Case &c : cases) {
        // Drops the id cached by the case before, so that ensureId() has to read the stored one.
        AnonymousChatService::resetForTests();
        storage.preferences->values.clear();
        storage.preferences->values.insert("anonymous_chat_id", c.stored);
        storage.preferences->values.insert("anonymous_chat_first_open_at",
                                           QStringLiteral("2024-01-01T00:00:00.000Z"));
        const QString id = runTask(service().ensureId());
        EXPECT_EQ(id != c.stored, c.replaced) << c.stored.toStdString();
        if (c.replaced) {
            EXPECT_EQ(id.size(), 32);
        }
        EXPECT_EQ(storage.preferences->values.value("anonymous_chat_id").toString(), id);
        EXPECT_EQ(storage.preferences->values.value("anonymous_chat_first_open_at").toString(),
                  QStringLiteral("2024-01-01T00:00:00.000Z"));
    }
}

// With failing writes the start ends before any request goes out and logs one error. The service
// isn't reset before the second start, which shows that the failure isn't remembered.
TEST_F(AnonymousChatServiceTest, AFailingPreferencesStoreFailsTheStartAndTheNextCallTriesAgain)
{
    storage.preferences->failWrites = true;
    EXPECT_FALSE(start());
    EXPECT_EQ(errors().size(), 1);
    EXPECT_TRUE(backend.requests().isEmpty());
    storage.preferences->failWrites = false;
    EXPECT_TRUE(start());
}

TEST_F(AnonymousChatServiceTest, InitAnswersThatGiveNoSession)
{
    struct Case
    {
        const char *name;
        int status;
        QByteArray body;
        QString logged; // the start of the logged line
    };
    // The status counts before the body, as the 500 case carries "success":true. The text "true"
    // isn't JSON true, so it counts as a refusal, and a refusal without a message is logged with
    // "null".
    const Case cases[] = {
        {"status 500", 500, R"({"success":true})", QStringLiteral("anonymous chat init HTTP 500")},
        {"refused with a message", 200, R"({"success":false,"message":"closed"})",
         QStringLiteral("anonymous chat init failed: closed")},
        {"refused without a message", 200, R"({"success":false})",
         QStringLiteral("anonymous chat init failed: null")},
        {"success as text", 200,
         R"({"success":"true","mitgliedernummer":"G1","name":"n","token":"t","conversation_id":1})",
         QStringLiteral("anonymous chat init failed: null")},
        {"no token", 200,
         R"({"success":true,"mitgliedernummer":"G1","name":"n","conversation_id":1})",
         QStringLiteral("missing \"token\"")},
        {"conversation as text", 200,
         R"({"success":true,"mitgliedernummer":"G1","name":"n","token":"t","conversation_id":"1"})",
         QStringLiteral("unexpected type of \"conversation_id\"")},
        {"no JSON", 200, "<html>", QString()},
    };
    for (const Case &c : cases) {
        LoggerService::instance().resetForTests();
        answerInit(c.body, c.status);
        EXPECT_FALSE(start()) << c.name;
        ASSERT_EQ(errors().size(), 1) << c.name;
        // The case without JSON has an empty expected start, which matches any line; there only
        // the count of one error is checked.
        EXPECT_TRUE(errors().at(0).startsWith(c.logged))
            << c.name << ": " << errors().at(0).toStdString();
    }
}

TEST_F(AnonymousChatServiceTest, PollItemsAreReadAsMessagesAndOddOnesSkipped)
{
    struct Case
    {
        const char *name;
        Json item;
        std::optional<qint64> id; // nothing: skipped
    };
    // Real numbers are cut, not rounded, so 11.9 gives 11. Numbers written as text aren't
    // converted, and an item without a usable id or sender is skipped.
    const Case cases[] = {
        {"whole ids", Json{{"id", 10}, {"sender_id", 5}}, 10},
        {"real ids are cut", Json{{"id", 11.9}, {"sender_id", 5.0}}, 11},
        {"id as text", Json{{"id", "12"}, {"sender_id", 5}}, std::nullopt},
        {"no sender", Json{{"id", 13}}, std::nullopt},
        {"null id", Json{{"id", nullptr}, {"sender_id", 5}}, std::nullopt},
        {"no object", Json(14), std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<ChatMessage> message = AnonymousChatAnswer::readMessage(c.item, 77);
        // Has to be an ASSERT: the check of the id below dereferences the expected value and
        // relies on both being present.
        ASSERT_EQ(message.has_value(), c.id.has_value()) << c.name;
        if (message) {
            EXPECT_EQ(message->id, *c.id) << c.name;
            EXPECT_EQ(message->conversationId, 77);
        }
    }

    const Json full = Json::parse(R"({"id":3,"sender_id":5,"sender_name":null,"sender_role":"admin",
        "is_admin":1,"message":null,"created_at":"2025-03-01T09:30:00Z"})");
    const std::optional<ChatMessage> message = AnonymousChatAnswer::readMessage(full, 77);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->senderName, QString());
    EXPECT_EQ(message->senderRole, QStringLiteral("admin"));
    EXPECT_FALSE(message->isAdmin) << "only JSON true counts";
    EXPECT_EQ(message->message, QString());
    EXPECT_EQ(message->createdAt.time(), QTime(9, 30));

    // An unreadable date falls back to the current time, so the clock is pinned to make 11:45
    // predictable.
    ManualTimers timers;
    timers.pinClock(QDateTime(QDate(2025, 3, 1), QTime(11, 45)));
    const std::optional<ChatMessage> undated = AnonymousChatAnswer::readMessage(
        Json{{"id", 4}, {"sender_id", 5}, {"created_at", "gestern"}}, 77);
    ASSERT_TRUE(undated);
    EXPECT_EQ(undated->createdAt.time(), QTime(11, 45));
}

TEST_F(AnonymousChatServiceTest, MessagesAnswersAndTheirLists)
{
    const auto session = start();
    ASSERT_TRUE(session);
    struct Case
    {
        const char *name;
        FakeResponse response;
        int count;
        bool logged;
    };
    // The 500 and the refused answer both carry a valid item, so a count of 0 proves that it was
    // ignored. Neither is logged; only the body that can't be parsed is. In the mixed list the 7
    // is dropped and the two objects remain.
    const Case cases[] = {
        {"no items", FakeResponse::json(R"({"success":true})"), 0, false},
        {"null items", FakeResponse::json(R"({"success":true,"items":null})"), 0, false},
        {"a number and two objects",
         FakeResponse::json(
             R"({"success":true,"items":[7,{"id":1,"sender_id":2},{"id":2,"sender_id":2}]})"),
         2, false},
        {"status 500",
         FakeResponse::json(R"({"success":true,"items":[{"id":1,"sender_id":2}]})", 500), 0, false},
        {"refused", FakeResponse::json(R"({"success":false,"items":[{"id":1,"sender_id":2}]})"), 0,
         false},
        {"no JSON", FakeResponse::json("oops"), 0, true},
    };
    for (const Case &c : cases) {
        LoggerService::instance().resetForTests();
        backend.enqueue("POST", FakeAnonymousChat::messagesPath, c.response);
        const QList<ChatMessage> messages =
            runTask(service().fetchMessages(session->conversationId, 0));
        EXPECT_EQ(messages.size(), c.count) << c.name;
        EXPECT_EQ(!errors().isEmpty(), c.logged) << c.name;
    }
    const auto requests = backend.requestsTo(FakeAnonymousChat::messagesPath);
    const Json body = bodyOf(requests.last());
    // Compares the dumped text, so key order counts too. The anonymous id is taken from the body
    // itself, which means its value isn't checked here.
    EXPECT_EQ(body.dump(), Json({{"anonymous_id", body["anonymous_id"]},
                                 {"conversation_id", chat.conversationId},
                                 {"last_message_id", 0}})
                               .dump());
}

TEST_F(AnonymousChatServiceTest, ASlowMessagesAnswerGivesAnEmptyListAndIsLogged)
{
    const auto session = start();
    ASSERT_TRUE(session);
    // Only the middle limit can cut off the answer, which comes after 1200 ms: 300 is below that,
    // both 15000 are above. It is set after the start, which thus ran under the usual limits.
    AnonymousChatService::setLimitsForTests({15000ms, 300ms, 15000ms});
    FakeResponse slow = FakeResponse::json(R"({"success":true,"items":[{"id":1,"sender_id":2}]})");
    slow.delayMs = 1200;
    backend.enqueue("POST", FakeAnonymousChat::messagesPath, slow);
    EXPECT_TRUE(runTask(service().fetchMessages(session->conversationId, 0)).isEmpty());
    ASSERT_EQ(errors().size(), 1);
    EXPECT_TRUE(errors().at(0).startsWith(QStringLiteral("fetchMessages: ")));
}

TEST_F(AnonymousChatServiceTest, SendAnswersAndTheirMessageIds)
{
    const auto session = start();
    ASSERT_TRUE(session);
    struct Case
    {
        const char *name;
        FakeResponse response;
        std::optional<qint64> id;
        QString logged;
    };
    // Both 200 and 201 count as sent, and 17.0 is read as 17. A sent message without an id also
    // gives nothing, so an empty result alone doesn't mean failure; the log tells the two apart.
    const Case cases[] = {
        {"201 with a real id", FakeResponse::json(R"({"success":true,"message_id":17.0})", 201), 17,
         QString()},
        {"200 without an id", FakeResponse::json(R"({"success":true})"), std::nullopt, QString()},
        {"status 500", FakeResponse::json(R"({"error":"down"})", 500), std::nullopt,
         QStringLiteral("sendMessage HTTP 500: {\"error\":\"down\"}")},
        {"refused", FakeResponse::json(R"({"success":false})"), std::nullopt,
         QStringLiteral("sendMessage HTTP 200: {\"success\":false}")},
        {"no JSON", FakeResponse::json("<html>"), std::nullopt, QStringLiteral("sendMessage: ")},
    };
    for (const Case &c : cases) {
        LoggerService::instance().resetForTests();
        backend.enqueue("POST", FakeAnonymousChat::sendPath, c.response);
        const std::optional<qint64> id =
            runTask(service().sendMessage(session->conversationId, QStringLiteral("Hallo")));
        EXPECT_EQ(id, c.id) << c.name;
        // No expected text means that nothing may be logged. This needs its own branch, as
        // startsWith() with an empty text would accept any line.
        if (c.logged.isEmpty()) {
            EXPECT_TRUE(errors().isEmpty()) << c.name;
        } else {
            ASSERT_EQ(errors().size(), 1) << c.name;
            EXPECT_TRUE(errors().at(0).startsWith(c.logged)) << c.name;
        }
    }
    const Json body = bodyOf(backend.requestsTo(FakeAnonymousChat::sendPath).last());
    EXPECT_EQ(body["conversation_id"], chat.conversationId);
    EXPECT_EQ(body["message"], "Hallo");
}
