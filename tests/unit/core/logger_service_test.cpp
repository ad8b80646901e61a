#include "services/core/logger_service.h"
#include "services/core/platform_identity.h"
#include "services/core/storage_keys.h"
#include "support/fake_log_push.h"
#include "support/fake_storage.h"
#include "support/run_task.h"
#include "support/scoped_time_zone.h"
#include "utils/clock.h"
#include "utils/swappable.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

class LoggerServiceTest : public ::testing::Test
{
protected:
    void SetUp() override { logger.resetForTests(); }
    void TearDown() override { logger.resetForTests(); }

    LoggerService &logger = LoggerService::instance();
    FakeStorage storage;
};

namespace {
const QRegularExpression kLoggerDeviceIdPattern(QStringLiteral("^[0-9a-f]{32}$"));

} // namespace

TEST(LogEntry, TextFormShowsTimeLevelMarkAndTagOnlyWhenThereIsOne)
{
    const QDateTime at(QDate(2026, 12, 15), QTime(9, 5, 7, 250));
    EXPECT_EQ((LogEntry{at, QStringLiteral("Failed to push logs: offline"), LogLevel::warning,
                        QStringLiteral("SYS")})
                  .toString(),
              QStringLiteral("09:05:07 [W] [SYS] Failed to push logs: offline"));
    EXPECT_EQ((LogEntry{at, QStringLiteral("Device registered successfully"), LogLevel::info, {}})
                  .toString(),
              QStringLiteral("09:05:07 [I] Device registered successfully"));
    EXPECT_EQ(
        (LogEntry{at, QStringLiteral("x"), LogLevel::debug, QStringLiteral("API")}).toString(),
        QStringLiteral("09:05:07 [D] [API] x"));
    EXPECT_EQ((LogEntry{at, QStringLiteral("x"), LogLevel::error, {}}).toString(),
              QStringLiteral("09:05:07 [E] x"));
}

TEST(LogEntry, WireRecordsKeepTheirKeyOrder)
{
    const QDateTime at(QDate(2026, 12, 15), QTime(9, 5, 7, 250));
    const LogEntry tagged{at, QStringLiteral("a \"quote\"\n"), LogLevel::warning,
                          QStringLiteral("DASH")};
    const LogEntry untagged{at, QStringLiteral("b"), LogLevel::error, {}};
    EXPECT_EQ(tagged.toUploadJson().dump(),
              R"({"timestamp":"2026-12-15T09:05:07.250","message":"a \"quote\"\n",)"
              R"("level":"warning","tag":"DASH"})");
    EXPECT_EQ(
        untagged.toUploadJson().dump(),
        R"({"timestamp":"2026-12-15T09:05:07.250","message":"b","level":"error","tag":null})");
    EXPECT_EQ(
        untagged.toPushRecord().dump(),
        R"({"timestamp":"2026-12-15T09:05:07.250","level":"error","tag":null,"message":"b"})");
}

TEST_F(LoggerServiceTest, TheBufferKeepsTheNewest500)
{
    for (int i = 1; i <= 501; ++i)
        logger.info(QString::number(i));
    ASSERT_EQ(logger.buffer().size(), 500);
    EXPECT_EQ(logger.buffer().first().message, QStringLiteral("2"));
    EXPECT_EQ(logger.buffer().last().message, QStringLiteral("501"));
    // Nobody signed in: the pending list still holds everything.
    EXPECT_EQ(logger.pendingUploads().size(), 501);
}

// Entries keep the moment and show it in the zone of the device: a line logged at 09:05 in
// Berlin reads 09:05 in the text form and in both wire records, not the UTC hour it is kept in.
TEST_F(LoggerServiceTest, EntriesShowTheLocalTimeTheyWereLoggedAt)
{
    const ScopedTimeZone berlin("Europe/Berlin");
    Clock::setFixed(QDateTime(QDate(2026, 12, 15), QTime(9, 5, 7, 250)));
    logger.warning(QStringLiteral("late"), QStringLiteral("SYS"));
    Clock::reset();
    ASSERT_EQ(logger.buffer().size(), 1);
    const LogEntry &entry = logger.buffer().first();
    EXPECT_EQ(entry.toString(), QStringLiteral("09:05:07 [W] [SYS] late"));
    EXPECT_EQ(entry.toUploadJson()["timestamp"], "2026-12-15T09:05:07.250");
    EXPECT_EQ(entry.toPushRecord()["timestamp"], "2026-12-15T09:05:07.250");
}

TEST_F(LoggerServiceTest, PendingEntriesAreBoundedAndTheDropsCounted)
{
    const qsizetype total = LoggerService::pendingLimit + 3;
    for (qsizetype i = 1; i <= total; ++i)
        logger.log(QString::number(i), LogLevel::error, QStringLiteral("SYS"));
    const auto pending = logger.pendingUploads();
    ASSERT_EQ(pending.size(), LoggerService::pendingLimit);
    EXPECT_EQ(pending.first().message, QStringLiteral("4"));
    EXPECT_EQ(pending.last().message, QString::number(total));
    EXPECT_EQ(logger.droppedPendingCount(), 3);
}

TEST_F(LoggerServiceTest, MessagesKeepControlCharactersAndOverLongOnesAreCut)
{
    const QString control = QStringLiteral("line1\nline2\t\x01\x1b[31m\r\"\\");
    logger.warning(control, QStringLiteral("CALL"));
    EXPECT_EQ(logger.buffer().last().message, control);
    const auto parsed = nlohmann::ordered_json::parse(logger.buffer().last().toUploadJson().dump());
    EXPECT_EQ(QString::fromStdString(parsed["message"].get<std::string>()), control);

    const QString huge(LoggerService::messageLimit * 4, QLatin1Char('x'));
    logger.info(huge);
    const QString kept = logger.buffer().last().message;
    EXPECT_TRUE(kept.startsWith(huge.left(LoggerService::messageLimit)));
    EXPECT_TRUE(
        kept.endsWith(QStringLiteral("[%1 more characters]").arg(LoggerService::messageLimit * 3)));
    EXPECT_LT(kept.size(), LoggerService::messageLimit + 40);

    // A cut never leaves half a surrogate pair behind.
    const QString emoji =
        QString(LoggerService::messageLimit - 1, QLatin1Char('y')) + QStringLiteral("😀😀");
    logger.info(emoji);
    const QString cut = logger.buffer().last().message;
    EXPECT_FALSE(cut.at(LoggerService::messageLimit - 2).isHighSurrogate());
    EXPECT_EQ(cut.toUtf8().count('?'), 0);
}

TEST_F(LoggerServiceTest, InitMakesAndStoresADeviceIdWhenNoneIsStored)
{
    runTask(logger.init());
    ASSERT_TRUE(logger.deviceId().has_value());
    EXPECT_TRUE(kLoggerDeviceIdPattern.match(*logger.deviceId()).hasMatch())
        << logger.deviceId()->toStdString();
    EXPECT_EQ(storage.keyStore->items.value(SecureKeys::deviceId), *logger.deviceId());
    EXPECT_EQ(logger.buffer().last().toString().mid(9),
              QStringLiteral("[I] [SYS] Logger initialized: deviceId=") + *logger.deviceId()
                  + QStringLiteral(", machine=") + *logger.machineName());
    EXPECT_FALSE(logger.machineName()->isEmpty());
}

TEST_F(LoggerServiceTest, InitKeepsAStoredDeviceIdWhateverItsForm)
{
    const QString registered = QStringLiteral("MAC_0123456789abcdef0123456789ABCDEF");
    storage.keyStore->items.insert(SecureKeys::deviceId, registered);
    runTask(logger.init());
    EXPECT_EQ(logger.deviceId(), std::optional<QString>(registered));
    EXPECT_EQ(storage.keyStore->items.value(SecureKeys::deviceId), registered);
}

TEST_F(LoggerServiceTest, AnUnreadableStoreGivesAFreshIdEachStartThatIsNeverStored)
{
    storage.keyStore->readFailure = KeyStoreError::Kind::Locked;
    runTask(logger.init());
    const auto first = logger.deviceId();
    logger.resetForTests();
    runTask(logger.init());
    const auto second = logger.deviceId();
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(kLoggerDeviceIdPattern.match(*first).hasMatch());
    EXPECT_NE(*first, *second);
    for (const auto &call : storage.keyStore->calls)
        EXPECT_NE(call.operation, QStringLiteral("write"));
    // The failure shows in the log rather than passing unnoticed.
    const auto warnings =
        std::count_if(logger.buffer().cbegin(), logger.buffer().cend(),
                      [](const LogEntry &e) { return e.level == LogLevel::warning; });
    EXPECT_EQ(warnings, 1);
}

TEST_F(LoggerServiceTest, AFailedWriteKeepsTheIdForThisRun)
{
    storage.keyStore->writeFailure = KeyStoreError::Kind::Unavailable;
    runTask(logger.init());
    ASSERT_TRUE(logger.deviceId().has_value());
    EXPECT_TRUE(kLoggerDeviceIdPattern.match(*logger.deviceId()).hasMatch());
    EXPECT_TRUE(storage.keyStore->items.isEmpty());
    EXPECT_TRUE(logger.buffer().first().message.startsWith(
        QStringLiteral("Device id not kept in the secure store: ")));
}

TEST_F(LoggerServiceTest, StartAndStopUploadKeepTheMemberNumber)
{
    logger.startUpload(QStringLiteral("M-1001"), QStringLiteral("1.4.2"));
    EXPECT_TRUE(logger.isUploadScheduled());
    EXPECT_EQ(logger.buffer().last().toString().mid(9),
              QStringLiteral("[I] [LOG] Log upload started for M-1001 v1.4.2 (every 30s)"));
    logger.stopUpload();
    EXPECT_FALSE(logger.isUploadScheduled());
    EXPECT_EQ(logger.buffer().last().toString().mid(9),
              QStringLiteral("[I] [LOG] Log upload stopped"));
    EXPECT_EQ(logger.mitgliedernummer(), std::optional<QString>(QStringLiteral("M-1001")));
    EXPECT_EQ(logger.appVersion(), std::optional<QString>(QStringLiteral("1.4.2")));
}

TEST_F(LoggerServiceTest, PushWithAnEmptyBufferSucceedsWithoutACall)
{
    FakeLogPush push;
    EXPECT_TRUE(runTask(logger.pushToServer(QStringLiteral("M-1"))));
    EXPECT_TRUE(push.pushes.isEmpty());
}

TEST_F(LoggerServiceTest, PushSendsTheWholeBufferAndKeepsIt)
{
    storage.keyStore->items.insert(SecureKeys::deviceId, QStringLiteral("abc"));
    runTask(logger.init());
    logger.warning(QStringLiteral("w"), QStringLiteral("API"));
    logger.debug(QStringLiteral("d"));

    FakeLogPush push;
    push.answer = nlohmann::ordered_json{{"success", true}, {"message", "ok"}};
    EXPECT_TRUE(runTask(logger.pushToServer(QStringLiteral("M-7"))));
    ASSERT_EQ(push.pushes.size(), 1);
    const FakeLogPush::Push &seen = push.pushes.first();
    EXPECT_EQ(seen.deviceId, QStringLiteral("abc"));
    EXPECT_EQ(seen.machineName, *logger.machineName());
    EXPECT_EQ(seen.mitgliedernummer, QStringLiteral("M-7"));
    EXPECT_EQ(seen.platform, QStringLiteral("macos ") + PlatformIdentity::osVersionText());
    ASSERT_EQ(seen.logs.size(), 3u);
    EXPECT_EQ(seen.logs[1]["message"], "w");
    EXPECT_EQ(seen.logs[1]["tag"], "API");
    EXPECT_EQ(seen.logs[2]["level"], "debug");
    EXPECT_TRUE(seen.logs[2]["tag"].is_null());
    EXPECT_EQ(logger.buffer().last().message, QStringLiteral("Logs pushed to server (3 entries)"));
    EXPECT_EQ(logger.buffer().size(), 4);
    EXPECT_EQ(logger.pendingUploads().size(), 4);
}

TEST_F(LoggerServiceTest, AFailedPushIsReportedByResultAndLogEntry)
{
    struct Case
    {
        const char *name;
        nlohmann::ordered_json answer;
        const char *failure;
        // No REST client made yet: nowhere to push.
        bool missing;
        LogLevel level;
        QString message;
    };
    const Case cases[] = {
        {"refused",
         {{"success", false}, {"message", "Push logs failed"}},
         "",
         false,
         LogLevel::warning,
         QStringLiteral("Failed to push logs: Push logs failed")},
        {"throws",
         {},
         "socket closed",
         false,
         LogLevel::error,
         QStringLiteral("Push logs error: socket closed")},
        {"missing",
         {},
         "",
         true,
         LogLevel::error,
         QStringLiteral("Push logs error: the REST client is not available")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        logger.resetForTests();
        logger.info(QStringLiteral("something"));
        FakeLogPush push;
        push.answer = c.answer;
        push.failure = QString::fromUtf8(c.failure);
        if (c.missing)
            Swappable::putAbsence<LogPush>();
        EXPECT_FALSE(runTask(logger.pushToServer(QStringLiteral("M-1"))));
        if (c.missing)
            Swappable::endAbsence<LogPush>();
        EXPECT_EQ(logger.buffer().last().level, c.level);
        EXPECT_EQ(logger.buffer().last().message, c.message);
    }
}

TEST(LoggerServiceRules, OnlyA200AnswerTakesAnUpload)
{
    EXPECT_TRUE(LoggerService::uploadAccepted(200));
    for (const int status : {0, 201, 204, 301, 400, 401, 403, 413, 500, 503})
        EXPECT_FALSE(LoggerService::uploadAccepted(status)) << status;
}
