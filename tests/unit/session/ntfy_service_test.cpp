#include "fake_backend.h"
#include "services/api/api_service.h"
#include "services/core/app_settings.h"
#include "services/core/logger_service.h"
#include "services/platform/platform_registry.h"
#include "services/session/notification_service.h"
#include "services/session/ntfy_service.h"
#include "services/session/push_stream_line.h"
#include "support/fake_desktop_notifications.h"
#include "support/manual_timers.h"
#include "support/member_session_fixture.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace std::chrono_literals;

namespace ntfy_service_test {

const QString kTokenPath = QStringLiteral("/api/auth/ntfy_token.php");
const QString kStreamPath = QStringLiteral("/ntfy/kalvoro_m-1001/json");
constexpr auto kReconnect = NtfyService::reconnectDelay;
constexpr auto kSilence = NtfyService::silenceLimit;

FakeResponse tokenAnswer(const char *token)
{
    return FakeResponse::json(QByteArray(R"({"success":true,"ntfy_token":")") + token + "\"}");
}

FakeResponse streamAnswer()
{
    FakeResponse response;
    response.stream = true;
    response.contentType = "application/x-ndjson";
    // The push server opens every stream with an "open" event.
    response.body = R"({"id":"a1","time":1700000000,"event":"open","topic":"kalvoro_m-1001"})";
    return response;
}

struct Shown
{
    QString title;
    QString body;
    bool operator==(const Shown &) const = default;
};

void PrintTo(const Shown &shown, std::ostream *out)
{
    *out << '"' << shown.title.toStdString() << "\" / \"" << shown.body.toStdString() << '"';
}

} // namespace ntfy_service_test

using namespace ntfy_service_test;

class NtfyServiceTest : public MemberSessionFixture
{
protected:
    void SetUp() override
    {
        MemberSessionFixture::SetUp();
        PlatformRegistry::instance().set<DesktopNotifications>(notifier);
        setRoutes();
    }

    void TearDown() override
    {
        MemberSessionFixture::TearDown();
        PlatformRegistry::instance().remove<DesktopNotifications>();
    }

    static NtfyService &service() { return NtfyService::instance(); }

    // Lets the service notice what the backend did to the stream (no timer involved).
    static void settle() { spinFor(150ms); }

    // The first token fetch gets "tk-1", every later one "tk-2".
    void setRoutes()
    {
        backend.clearRoutes();
        backend.enqueue("GET", kTokenPath, tokenAnswer("tk-1"));
        backend.setRoute("GET", kTokenPath, tokenAnswer("tk-2"));
        backend.setRoute("GET", kStreamPath, streamAnswer());
    }

    QList<RecordedRequest> streamRequests() const { return backend.requestsTo(kStreamPath); }
    QList<RecordedRequest> tokenRequests() const { return backend.requestsTo(kTokenPath); }

    bool waitForOpenStream() const
    {
        return waitUntil([&] { return backend.openStreamCount(kStreamPath) == 1; }, 5s);
    }

    QList<Shown> shown() const
    {
        QList<Shown> all;
        for (const auto &notice : notifier->posted)
            all.append({notice.title, notice.body});
        return all;
    }

    QStringList logMessages() const
    {
        QStringList messages;
        for (const LogEntry &entry : LoggerService::instance().buffer())
            messages << entry.message;
        return messages;
    }

    ManualTimers timers;
    std::shared_ptr<FakeDesktopNotifications> notifier =
        std::make_shared<FakeDesktopNotifications>();
};

TEST_F(NtfyServiceTest, SubscribesWithTheFetchedTokenAndRaisesANoticePerMessage)
{
    service().start(QStringLiteral("M-1001"));
    ASSERT_TRUE(waitForOpenStream());

    ASSERT_EQ(tokenRequests().size(), 1);
    EXPECT_EQ(tokenRequests()[0].header("Authorization"), "Bearer at-1");
    ASSERT_EQ(streamRequests().size(), 1);
    const RecordedRequest stream = streamRequests()[0];
    EXPECT_EQ(stream.method, "GET");
    EXPECT_EQ(stream.header("Accept"), "application/x-ndjson");
    EXPECT_EQ(stream.header("Authorization"), "Bearer tk-1");
    EXPECT_TRUE(stream.body.isEmpty());

    backend.pushStreamLine(
        kStreamPath, R"({"event":"message","title":"Vorstand","message":"Sitzung um 19 Uhr"})");
    ASSERT_TRUE(waitUntil([&] { return notifier->posted.size() == 1; }, 1s));
    EXPECT_EQ(notifier->posted[0].id, 0);
    EXPECT_TRUE(notifier->posted[0].payload.isEmpty());

    // Lines arrive in pieces and with every kind of line end; only "message" events count.
    notifier->posted.clear();
    backend.pushStreamData(kStreamPath, QByteArray(FakeBackend::keepAliveLine) + "\r\n   \r\n"
                                            + R"({"event":"message","message":"Nur T)");
    backend.pushStreamData(kStreamPath, "ext\"}\r"
                                        R"({"event":"message","title":"Nur Titel"})"
                                        "\r\n"
                                        R"({"event":"open","title":"kein Hinweis"})"
                                        "\n"
                                        "kein JSON\n"
                                        "[1,2]\n"
                                        R"({"event":"message","title":5,"message":"falscher Typ"})"
                                        "\n"
                                        R"({"event":"message","title":null,"message":null})"
                                        "\n");
    backend.pushStreamLine(
        kStreamPath,
        R"({"event":"message","title":"<b>Fett</b> & Co","message":"<a href='x'>hier</a>"})");
    const QList<Shown> expected = {
        {"Benachrichtigung", "Nur Text"},
        {"Nur Titel", ""},
        {"Benachrichtigung", ""},
        // Passed on as written: the notification facility escapes for servers that read markup.
        {"<b>Fett</b> & Co", "<a href='x'>hier</a>"},
    };
    ASSERT_TRUE(waitUntil([&] { return notifier->posted.size() >= expected.size(); }, 5s));
    spinFor(100ms);
    EXPECT_EQ(shown(), expected);

    // Unreadable lines are skipped; the stream stays.
    EXPECT_EQ(streamRequests().size(), 1);
    EXPECT_EQ(backend.openStreamCount(kStreamPath), 1);
    // The log has the start and the titles; never a token or a message body.
    const QString log = logMessages().join('\n');
    EXPECT_TRUE(log.contains("NtfyService: Starting for M-1001"));
    EXPECT_TRUE(log.contains("NtfyService: Received: Nur Titel"));
    for (const char *secret : {"at-1", "tk-1", "Sitzung um 19 Uhr", "Nur Text"})
        EXPECT_FALSE(log.contains(secret)) << secret;
}

struct NtfyReconnectCase
{
    const char *name;
    // The first stream request gets this answer instead of a stream.
    std::optional<FakeResponse> firstAnswer;
    // What breaks an open stream (when the first request got one).
    std::function<void(FakeBackend &)> breakStream;
    bool refetchesToken;
    // The virtual time from the break to the next request.
    std::chrono::milliseconds gap;
};

void PrintTo(const NtfyReconnectCase &c, std::ostream *out)
{
    *out << c.name;
}

TEST_F(NtfyServiceTest, ReconnectsAfterTheDelayWithTheRightToken)
{
    FakeResponse hanging = streamAnswer();
    hanging.delayMs = 60'000;
    const auto push = [](QByteArray data) {
        return [data](FakeBackend &b) { b.pushStreamData(kStreamPath, data); };
    };
    const QList<NtfyReconnectCase> cases = {
        {"server ends the stream",
         {},
         [](FakeBackend &b) { b.closeStreams(kStreamPath); },
         false,
         kReconnect},
        {"connection broken off",
         {},
         [](FakeBackend &b) { b.dropStreams(kStreamPath); },
         false,
         kReconnect},
        {"bytes that are not UTF-8",
         {},
         push("{\"event\":\"message\",\"title\":\"\xff\xfe\"}\n"),
         false,
         kReconnect},
        {"silent stream", {}, [](FakeBackend &) {}, false, kSilence + kReconnect},
        {"401", FakeResponse::json("{}", 401), {}, true, kReconnect},
        {"403", FakeResponse::json("{}", 403), {}, true, kReconnect},
        {"503", FakeResponse::json("{}", 503), {}, false, kReconnect},
        {"an answer that never comes", hanging, {}, false, kSilence + kReconnect},
    };
    for (const NtfyReconnectCase &c : cases) {
        SCOPED_TRACE(c.name);
        NtfyService::resetForTests();
        backend.clearRequests();
        setRoutes();
        if (c.firstAnswer)
            backend.enqueue("GET", kStreamPath, *c.firstAnswer);

        service().start(QStringLiteral("M-1001"));
        ASSERT_TRUE(waitUntil([&] { return streamRequests().size() == 1; }, 5s));
        if (!c.firstAnswer) {
            // A notice shows the stream is being read before it breaks.
            notifier->posted.clear();
            backend.pushStreamLine(kStreamPath, R"({"event":"message","title":"da"})");
            ASSERT_TRUE(waitUntil([&] { return notifier->posted.size() == 1; }, 5s));
            c.breakStream(backend);
        }
        settle();

        timers.advance(c.gap - 1ms);
        settle();
        EXPECT_EQ(streamRequests().size(), 1) << "nothing before the delay";
        timers.advance(1ms);
        ASSERT_TRUE(waitUntil([&] { return streamRequests().size() == 2; }, 5s));
        EXPECT_EQ(tokenRequests().size(), c.refetchesToken ? 2 : 1);
        EXPECT_EQ(streamRequests()[1].header("Authorization"),
                  c.refetchesToken ? "Bearer tk-2" : "Bearer tk-1");
        ASSERT_TRUE(waitForOpenStream());
        EXPECT_EQ(streamRequests().size(), 2);
    }
}

TEST_F(NtfyServiceTest, KeepAliveEventsKeepTheStreamOpen)
{
    FakeResponse alive = streamAnswer();
    alive.keepAliveMs = 200;
    backend.setRoute("GET", kStreamPath, alive);
    service().start(QStringLiteral("M-1001"));
    ASSERT_TRUE(waitForOpenStream());
    // Each keep-alive starts the silence over: two limits pass without a reconnect.
    for (int i = 0; i < 4; ++i) {
        timers.advance(kSilence / 2);
        spinFor(300ms);
    }
    EXPECT_EQ(streamRequests().size(), 1);
    EXPECT_TRUE(notifier->posted.isEmpty());
}

TEST_F(NtfyServiceTest, AHangingTokenFetchGivesUpAndTheStreamIsRequestedWithoutAToken)
{
    FakeResponse hanging = tokenAnswer("tk-late");
    hanging.delayMs = 30'000;
    backend.clearRoutes();
    backend.setRoute("GET", kTokenPath, hanging);
    backend.setRoute("GET", kStreamPath, streamAnswer());

    service().start(QStringLiteral("M-1001"));
    ASSERT_TRUE(waitUntil([&] { return tokenRequests().size() == 1; }, 5s));
    timers.advance(NtfyService::tokenFetchLimit - 1ms);
    settle();
    EXPECT_TRUE(streamRequests().isEmpty());
    timers.advance(1ms);
    ASSERT_TRUE(waitUntil([&] { return streamRequests().size() == 1; }, 5s));
    EXPECT_FALSE(streamRequests()[0].hasHeader("Authorization"));
    EXPECT_FALSE(service().hasPushToken());
}

TEST_F(NtfyServiceTest, StopEndsTheStreamAndNoNoticeOrRequestFollows)
{
    service().stop(); // before any start: nothing to say
    EXPECT_FALSE(logMessages().join('\n').contains("NtfyService: Stopped"));

    service().start(QStringLiteral("M-1001"));
    ASSERT_TRUE(waitForOpenStream());
    service().stop();
    EXPECT_TRUE(waitUntil([&] { return backend.openStreamCount(kStreamPath) == 0; }, 5s));
    backend.pushStreamLine(kStreamPath, R"({"event":"message","title":"zu spät"})");
    timers.advance(kReconnect * 3);
    settle();
    EXPECT_TRUE(notifier->posted.isEmpty());
    EXPECT_EQ(streamRequests().size(), 1);
    EXPECT_TRUE(logMessages().join('\n').contains("NtfyService: Stopped"));

    // Stopped while waiting to reconnect: that reconnect never comes.
    service().start(QStringLiteral("M-1001"));
    ASSERT_TRUE(waitUntil([&] { return streamRequests().size() == 2; }, 5s));
    ASSERT_TRUE(waitForOpenStream());
    backend.closeStreams(kStreamPath);
    settle();
    timers.advance(kReconnect / 3);
    service().stop();
    timers.advance(kReconnect * 3);
    settle();
    EXPECT_EQ(streamRequests().size(), 2);
}

TEST_F(NtfyServiceTest, AStopAndStartNeverLeavesTwoStreams)
{
    FakeResponse slowToken = tokenAnswer("tk-1");
    slowToken.delayMs = 400;
    // Kept alive, so only a second request could explain a second stream.
    FakeResponse alive = streamAnswer();
    alive.keepAliveMs = 200;
    const QList<std::pair<const char *, std::function<void()>>> cases = {
        {"while the token is being fetched",
         [&] {
             backend.clearRoutes();
             backend.setRoute("GET", kTokenPath, slowToken);
             backend.setRoute("GET", kStreamPath, alive);
             service().start(QStringLiteral("M-1001"));
             spinFor(100ms);
         }},
        {"while a reconnect is due",
         [&] {
             service().start(QStringLiteral("M-1001"));
             ASSERT_TRUE(waitForOpenStream());
             backend.closeStreams(kStreamPath);
             settle();
             timers.advance(kReconnect / 3);
         }},
        {"while streaming",
         [&] {
             service().start(QStringLiteral("M-1001"));
             ASSERT_TRUE(waitForOpenStream());
         }},
    };
    for (const auto &[name, before] : cases) {
        SCOPED_TRACE(name);
        NtfyService::resetForTests();
        setRoutes();
        backend.setRoute("GET", kStreamPath, alive);
        backend.clearRequests();
        before();
        const qsizetype requestsBefore = streamRequests().size();
        service().stop();
        service().start(QStringLiteral("M-1001"));
        ASSERT_TRUE(waitForOpenStream());

        // Nothing else is due: neither an overtaken start nor the dropped reconnect opens
        // another stream.
        spinFor(500ms);
        timers.advance(kReconnect * 3);
        spinFor(400ms);
        EXPECT_EQ(backend.openStreamCount(kStreamPath), 1);
        EXPECT_EQ(streamRequests().size(), requestsBefore + 1);
    }
}

TEST_F(NtfyServiceTest, StartForTheSameMemberKeepsTheStreamAndAnotherMemberReplacesIt)
{
    const QString otherPath = QStringLiteral("/ntfy/kalvoro_b-7x/json");
    backend.setRoute("GET", otherPath, streamAnswer());

    service().start(QStringLiteral("M-1001"));
    ASSERT_TRUE(waitForOpenStream());
    service().start(QStringLiteral("M-1001"));
    spinFor(200ms);
    EXPECT_EQ(streamRequests().size(), 1);
    EXPECT_EQ(logMessages().count("NtfyService: Starting for M-1001"), 1);

    service().start(QStringLiteral("B-7X"));
    ASSERT_TRUE(waitUntil([&] { return backend.openStreamCount(otherPath) == 1; }, 5s));
    EXPECT_TRUE(waitUntil([&] { return backend.openStreamCount(kStreamPath) == 0; }, 5s));
    EXPECT_EQ(NtfyService::topicFor(QStringLiteral("B-7X")), "kalvoro_b-7x");
}

TEST(NtfyServiceRules, ThePushTokenNeedsStatus200SuccessAndAText)
{
    const struct
    {
        int status;
        const char *json;
        std::optional<QString> token;
    } cases[] = {
        {200, R"({"success":true,"ntfy_token":"tk"})", QStringLiteral("tk")},
        {200, R"({"success":1,"ntfy_token":"tk"})", QStringLiteral("tk")},
        {200, R"({"success":false,"ntfy_token":"tk"})", std::nullopt},
        {200, R"({"success":true,"ntfy_token":5})", std::nullopt},
        {200, R"({"success":true})", std::nullopt},
        {401, R"({"success":true,"ntfy_token":"tk"})", std::nullopt},
        {200, "null", std::nullopt},
    };
    for (const auto &c : cases) {
        const JsonExchange::Answer answer{c.status, nlohmann::ordered_json::parse(c.json), {}};
        EXPECT_EQ(NtfyService::pushTokenOf(answer), c.token) << c.status << ' ' << c.json;
    }
}

TEST(PushStreamLineReading, EachLineIsAMessageSomethingElseOrUnreadable)
{
    using K = PushStreamLine::Kind;
    const struct
    {
        QByteArray line;
        K kind;
        const char *title;
        const char *body;
    } cases[] = {
        {"", K::Blank, "", ""},
        {"   \t", K::Blank, "", ""},
        {R"({"event":"keepalive"})", K::Other, "", ""},
        {R"({"event":"open","title":"x"})", K::Other, "", ""},
        {R"({"title":"no event"})", K::Other, "", ""},
        {R"({"event":"message","title":"T","message":"B"})", K::Message, "T", "B"},
        {R"({"event":"message"})", K::Message, "Benachrichtigung", ""},
        {R"({"event":"message","title":null,"message":null})", K::Message, "Benachrichtigung", ""},
        {R"({"event":"message","title":5})", K::Unreadable, "", ""},
        {R"({"event":"message","message":[]})", K::Unreadable, "", ""},
        {"kein JSON", K::Unreadable, "", ""},
        {"[1,2]", K::Unreadable, "", ""},
        {"{\"event\":\"message\",\"title\":\"\xff\"}", K::NotUtf8, "", ""},
    };
    for (const auto &c : cases) {
        const PushStreamLine read = PushStreamLine::read(c.line);
        EXPECT_EQ(read.kind, c.kind) << c.line.constData();
        EXPECT_EQ(read.title, QString::fromUtf8(c.title)) << c.line.constData();
        EXPECT_EQ(read.body, QString::fromUtf8(c.body)) << c.line.constData();
        EXPECT_EQ(read.unreadable.isEmpty(), c.kind != K::Unreadable) << c.line.constData();
    }
}
