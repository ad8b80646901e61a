#include "fake_backend.h"
#include "services/core/app_settings.h"
#include "services/core/logger_service.h"
#include "services/core/storage_keys.h"
#include "support/fake_storage.h"
#include "support/manual_timers.h"
#include "support/run_task.h"

#include <QRegularExpression>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// The logger's uploads against the fake backend over real TLS.
class LogUploadTest : public ::testing::Test
{
protected:
    static constexpr const char *kUploadPath = "/api/logs/mitglieder_android.php";

    void SetUp() override
    {
        ASSERT_TRUE(backend.start());
        backend.setRoute("POST", path(), FakeResponse::json("{\"success\":true}"));
        qputenv("KALVORO_SYSTEM_CA", backend.caPemPath().toUtf8());
        qputenv("KALVORO_PINNED_CA", backend.caPemPath().toUtf8());
        pointAt(backend.hostAndPort());
        logger.resetForTests();
        logger.setUploadTimeoutForTests(1500ms);
        storage.keyStore->items.insert(SecureKeys::deviceId,
                                       QStringLiteral("0123456789abcdef0123456789abcdef"));
        runTask(logger.init());
    }

    void TearDown() override
    {
        logger.resetForTests();
        for (const char *name : {"KALVORO_API_HOST", "KALVORO_SYSTEM_CA", "KALVORO_PINNED_CA"})
            qunsetenv(name);
        AppSettings::reload();
    }

    static QString path() { return QString::fromLatin1(kUploadPath); }

    static void pointAt(const QString &hostAndPort)
    {
        qputenv("KALVORO_API_HOST", hostAndPort.toUtf8());
        AppSettings::reload();
    }

    QList<RecordedRequest> uploads() const { return backend.requestsTo(path()); }

    bool waitForUploads(qsizetype count, std::chrono::milliseconds limit = 10s) const
    {
        return waitUntil([&] { return uploads().size() >= count; }, limit);
    }

    static QStringList messagesOf(const RecordedRequest &request)
    {
        QStringList messages;
        const auto body = nlohmann::ordered_json::parse(request.body.toStdString());
        for (const auto &entry : body["logs"])
            messages << QString::fromStdString(entry["message"].get<std::string>());
        return messages;
    }

    static QStringList messagesOf(const QList<LogEntry> &entries)
    {
        QStringList messages;
        for (const auto &entry : entries)
            messages << entry.message;
        return messages;
    }

    FakeBackend backend;
    FakeStorage storage;
    LoggerService &logger = LoggerService::instance();
};

TEST_F(LogUploadTest, ThePeriodicUploadSendsThePendingEntriesAsTheServerExpects)
{
    ManualTimers timers;
    // The upload's own timer, and while an upload is out its time-out.
    const auto uploadDone = [&] { return timers.activeCount() == 1; };
    logger.startUpload(QStringLiteral("M-1001"), QStringLiteral("1.4.2"));
    logger.info(QStringLiteral("Dashboard opened"), QStringLiteral("DASH"));
    const QString control = QStringLiteral("bell\x07 esc\x1b[0m nul-free \"q\" \\ \n\ttab");
    logger.warning(control);
    logger.debug(QString(LoggerService::messageLimit + 100, QLatin1Char('z')),
                 QStringLiteral("SDP"));
    EXPECT_TRUE(uploads().isEmpty()) << "startUpload itself uploads nothing";
    timers.advance(LoggerService::uploadInterval - 1ms);
    spinFor(100ms);
    EXPECT_TRUE(uploads().isEmpty());

    timers.advance(1ms);
    ASSERT_TRUE(waitForUploads(1));
    ASSERT_TRUE(waitUntil(uploadDone));
    const RecordedRequest request = uploads().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    for (const char *absent : {"Authorization", "X-Device-Key"})
        EXPECT_FALSE(request.hasHeader(absent)) << absent;
    // Qt's network stack always names itself; the app's own user agent stays off this request.
    EXPECT_FALSE(request.header("User-Agent").contains("KALVORO"));

    const auto body = nlohmann::ordered_json::parse(request.body.toStdString());
    QStringList keys;
    for (const auto &item : body.items())
        keys << QString::fromStdString(item.key());
    EXPECT_EQ(keys.join(QLatin1Char(',')),
              QStringLiteral("mitgliedernummer,device_id,platform,app_version,logs"));
    EXPECT_EQ(body["mitgliedernummer"], "M-1001");
    EXPECT_EQ(body["device_id"], "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(body["platform"], "macos");
    EXPECT_EQ(body["app_version"], "1.4.2");

    const auto &logs = body["logs"];
    ASSERT_EQ(logs.size(), 5u);
    const QRegularExpression stamp(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}$)"));
    for (const auto &entry : logs) {
        QStringList entryKeys;
        for (const auto &item : entry.items())
            entryKeys << QString::fromStdString(item.key());
        EXPECT_EQ(entryKeys.join(QLatin1Char(',')), QStringLiteral("timestamp,message,level,tag"));
        EXPECT_TRUE(
            stamp.match(QString::fromStdString(entry["timestamp"].get<std::string>())).hasMatch());
    }
    EXPECT_EQ(
        messagesOf(request).mid(0, 4),
        (QStringList{QStringLiteral(
                         "Logger initialized: deviceId=0123456789abcdef0123456789abcdef, machine=")
                         + *logger.machineName(),
                     QStringLiteral("Log upload started for M-1001 v1.4.2 (every 30s)"),
                     QStringLiteral("Dashboard opened"), control}));
    EXPECT_EQ(logs[0]["tag"], "SYS");
    EXPECT_EQ(logs[2]["level"], "info");
    EXPECT_EQ(logs[2]["tag"], "DASH");
    EXPECT_EQ(logs[3]["level"], "warning");
    EXPECT_TRUE(logs[3]["tag"].is_null());
    EXPECT_EQ(logs[4]["level"], "debug");
    EXPECT_TRUE(messagesOf(request).at(4).endsWith(QStringLiteral("[100 more characters]")));

    // Sent entries are gone from the pending list; a tick with nothing pending posts nothing.
    EXPECT_TRUE(logger.pendingUploads().isEmpty());
    timers.advance(LoggerService::uploadInterval);
    spinFor(100ms);
    EXPECT_EQ(uploads().size(), 1);

    logger.info(QStringLiteral("later"));
    timers.advance(LoggerService::uploadInterval);
    ASSERT_TRUE(waitForUploads(2));
    ASSERT_TRUE(waitUntil(uploadDone));
    EXPECT_EQ(messagesOf(uploads().at(1)), QStringList{QStringLiteral("later")});
    logger.stopUpload();
    const qsizetype afterStop = uploads().size();
    logger.info(QStringLiteral("after stop"));
    timers.advance(LoggerService::uploadInterval * 2);
    spinFor(100ms);
    EXPECT_EQ(uploads().size(), afterStop);
}

TEST_F(LogUploadTest, AnErrorEntryUploadsAtOnceOnceAMemberIsKnownEvenAfterStop)
{
    logger.error(QStringLiteral("before sign-in"), QStringLiteral("API"));
    spinFor(500ms);
    EXPECT_TRUE(uploads().isEmpty());

    logger.startUpload(QStringLiteral("M-7"), QStringLiteral("2.0.0"));
    logger.error(QStringLiteral("boom"), QStringLiteral("CHAT"));
    ASSERT_TRUE(waitForUploads(1, 5s)) << "the 30 s tick is far away; the error entry must upload";
    const QStringList first = messagesOf(uploads().first());
    EXPECT_TRUE(first.contains(QStringLiteral("before sign-in")));
    EXPECT_EQ(first.last(), QStringLiteral("boom"));

    logger.stopUpload();
    logger.error(QStringLiteral("after the dashboard closed"));
    ASSERT_TRUE(waitForUploads(2, 5s));
    EXPECT_EQ(messagesOf(uploads().at(1)),
              (QStringList{QStringLiteral("Log upload stopped"),
                           QStringLiteral("after the dashboard closed")}));
}

TEST_F(LogUploadTest, AFailedBatchComesBackBehindWhatWasLoggedMeanwhile)
{
    struct Case
    {
        const char *name;
        QList<FakeResponse> failures; // none: the server is down
    };
    FakeResponse slow;
    slow.delayMs = 2500; // beyond the 1.5 s time-out of this test
    FakeResponse dropped;
    dropped.drop = true;
    const Case cases[] = {
        {"503", {FakeResponse::json("{}", 503)}},
        {"500", {FakeResponse::json("<html>oops</html>", 500)}},
        // Sent once: a connection that closes before the answer is not tried again.
        {"connection dropped", {dropped}},
        {"slow", {slow}},
        {"server down", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        logger.resetForTests();
        logger.setUploadTimeoutForTests(1500ms);
        backend.clearRequests();
        logger.startUpload(QStringLiteral("M-3"), QStringLiteral("1.0"));
        for (const auto &failure : c.failures)
            backend.enqueue("POST", path(), failure);
        if (c.failures.isEmpty()) {
            QTcpServer closed;
            ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
            const quint16 deadPort = closed.serverPort();
            closed.close();
            pointAt(QStringLiteral("127.0.0.1:%1").arg(deadPort));
        }

        logger.error(QStringLiteral("E1"));
        // Logged while the first upload is out.
        logger.info(QStringLiteral("meanwhile"));
        ASSERT_TRUE(waitUntil([&] { return logger.pendingUploads().size() > 1; }, 10s));
        const QStringList returned = messagesOf(logger.pendingUploads());
        EXPECT_EQ(returned.first(), QStringLiteral("meanwhile"));
        EXPECT_EQ(returned.last(), QStringLiteral("E1"));

        pointAt(backend.hostAndPort());
        const qsizetype before = uploads().size();
        logger.error(QStringLiteral("E2"));
        ASSERT_TRUE(waitUntil([&] { return uploads().size() > before; }, 10s));
        const QStringList sent = messagesOf(uploads().last());
        EXPECT_EQ(sent, QStringList(returned) << QStringLiteral("E2"));
        EXPECT_TRUE(waitUntil([&] { return logger.pendingUploads().isEmpty(); }, 5s));
    }
}

TEST_F(LogUploadTest, WhileUploadsFailThePendingEntriesKeepTheNewest5000)
{
    backend.setRoute("POST", path(), FakeResponse::json("{}", 500));
    logger.startUpload(QStringLiteral("M-9"), QStringLiteral("1.0"));
    for (int i = 0; i < 3000; ++i)
        logger.info(QStringLiteral("A %1").arg(i));
    logger.error(QStringLiteral("A error"));
    // Logged while batch A is out; A comes back behind them and its oldest entries go.
    for (int i = 0; i < 3000; ++i)
        logger.info(QStringLiteral("B %1").arg(i));
    ASSERT_TRUE(waitForUploads(1));
    ASSERT_TRUE(waitUntil([&] { return logger.droppedPendingCount() > 0; }, 10s));

    const QStringList pending = messagesOf(logger.pendingUploads());
    EXPECT_EQ(pending.size(), LoggerService::pendingLimit);
    EXPECT_EQ(logger.droppedPendingCount(), 3000 + 3000 + 3 - LoggerService::pendingLimit);
    EXPECT_EQ(pending.first(), QStringLiteral("B 0"));
    EXPECT_TRUE(pending.contains(QStringLiteral("B 2999")));
    EXPECT_TRUE(pending.contains(QStringLiteral("A 2999")));
    EXPECT_TRUE(pending.contains(QStringLiteral("A error")));
    EXPECT_FALSE(pending.contains(QStringLiteral("A 0")));
    EXPECT_FALSE(pending.contains(QStringLiteral("A 999")));

    backend.setRoute("POST", path(), FakeResponse::json("{\"success\":true}"));
    logger.error(QStringLiteral("recovered"));
    ASSERT_TRUE(waitForUploads(2));
    const QStringList sent = messagesOf(uploads().last());
    EXPECT_EQ(sent.size(), LoggerService::pendingLimit);
    EXPECT_EQ(sent.last(), QStringLiteral("recovered"));
    EXPECT_TRUE(waitUntil([&] { return logger.pendingUploads().isEmpty(); }, 5s));
}
