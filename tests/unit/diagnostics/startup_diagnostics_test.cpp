/*
 * Checks the start-up diagnostics from the choice of log folder to the upload of the sealed
 * report. Most tests point the environment at a temporary folder or a fake backend, call init()
 * and then read the outcome from the log file or from the entries kept in memory. Small coroutines
 * stand in for start-up steps that finish, throw, fail to decode or overrun, and runTask() drives
 * them to their result. The diagnostics are reached through static calls, so the fixtures reset
 * them on both sides of each test. The upload tests add a backend that must be running before the
 * environment is built on it.
 */
#include "services/core/app_settings.h"
#include "services/diagnostics/startup_diagnostics.h"
#include "services/net/http_response.h"
#include "services/net/network_error.h"
#include "support/backend_environment.h"
#include "support/run_task.h"
#include "utils/aes_gcm.h"

#include "fake_backend.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// A step that overruns its budget and then completes.
QCoro::Task<> diagnosticsOverrun(bool *completed)
{
    // Three times the 200ms budget the overrun test gives it, so the flag is still false when the
    // caller gives up and turns true about 400ms later.
    co_await QCoro::sleepFor(600ms);
    *completed = true;
}

// Sets (or unsets, with nullptr) an environment variable for the life of the object.
class ScopedEnv
{
public:
    // The initialisers run before the body, so the old state is read before the variable is
    // changed.
    ScopedEnv(const char *name, const char *value)
        : m_name(name)
        , m_wasSet(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        // qgetenv() gives an empty array for an unset variable as well as for an empty one. Only
        // the flag tells them apart, and without it an unset variable would come back as set but
        // empty.
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept and the destructor reads it again, so the name must outlive the
    // object. The tests pass string literals.
    const char *m_name;
    bool m_wasSet;
    QByteArray m_old;
};

} // namespace

// Gives each test fresh diagnostics and an empty temporary folder. It does not call init() itself,
// because several tests must first set variables or put files in the log's place.
class StartupDiagnosticsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The entries do not belong to the fixture object, so without a reset the lines of an
        // earlier test could satisfy or spoil the checks on entries().
        StartupDiagnostics::resetForTests();
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override { StartupDiagnostics::resetForTests(); }

    QString readLog() const
    {
        // A log that cannot be opened reads as an empty string, so a missing file shows up as a
        // failed expectation on the text.
        QFile file(StartupDiagnostics::logFilePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The folder and all in it are deleted with the fixture object, which happens after
    // TearDown().
    QTemporaryDir m_dir;
};

namespace {

QCoro::Task<int> finishesAfter(std::chrono::milliseconds delay, int value)
{
    co_await QCoro::sleepFor(delay);
    co_return value;
}

QCoro::Task<int> throwsAfter(std::chrono::milliseconds delay)
{
    co_await QCoro::sleepFor(delay);
    // A standard exception, not one of the app's own errors. Its text is what the FAIL line must
    // show after the duration.
    throw std::runtime_error("device registration broke");
}

// An answer that is no JSON, decoded inside the app library: the error is made there.
QCoro::Task<int> decodesGarbageAfter(std::chrono::milliseconds delay)
{
    co_await QCoro::sleepFor(delay);
    HttpResponse response;
    // The body makes decodeJson() throw, so the size is never returned. The cast only gives the
    // coroutine a result of the type the step runner is asked for.
    response.body = "<html>kein JSON</html>";
    co_return int(response.decodeJson().size());
}

QCoro::Task<int> timesOutItselfAfter(std::chrono::milliseconds delay)
{
    co_await QCoro::sleepFor(delay);
    // Nothing is contacted here: the URL only fills the error. With a delay of 5ms in a budget of
    // 3s, a time-out in the log can come only from the kind of error thrown.
    throw NetworkError::timedOut(delay, QUrl(QStringLiteral("https://127.0.0.1:9/api")));
}

// The log's texts after the line that ends with `marker`, up to the next that does not begin
// with five blanks.
QStringList stackLinesAfter(const QString &marker)
{
    const QStringList entries = StartupDiagnostics::entries();
    QStringList lines;
    bool found = false;
    for (const QString &entry : entries) {
        // Cuts off the time stamp: field 1 up to the end is everything after the first "] ", so a
        // later "] " in the text survives.
        const QString text = entry.section(QStringLiteral("] "), 1);
        // The marker's own line only sets the flag, in the other branch, and is not collected. If
        // the marker never turns up, the list stays empty and the caller's minimum of one line
        // fails.
        if (found) {
            if (!text.startsWith(QStringLiteral("     ")))
                break;
            lines.append(text);
        } else {
            found = text.contains(marker);
        }
    }
    return lines;
}

} // namespace

TEST_F(StartupDiagnosticsTest, LogFolderFollowsTheEnvironmentInOrder)
{
    struct Case
    {
        const char *xdg;
        const char *home;
        const char *tmpdir;
        QString expected;
    };
    // The order under test is XDG_CACHE_HOME, then HOME with .cache, then TMPDIR, then /tmp. The
    // first two get the kalvoroev/mitglieder subfolder, while TMPDIR is taken as it stands: "/t"
    // stays "/t".
    const Case cases[] = {
        {"/x/cache", "/h", "/t", QStringLiteral("/x/cache/kalvoroev/mitglieder")},
        {"", "/h", "/t", QStringLiteral("/h/.cache/kalvoroev/mitglieder")},
        {nullptr, "/h", nullptr, QStringLiteral("/h/.cache/kalvoroev/mitglieder")},
        {nullptr, "", "/t", QStringLiteral("/t")},
        {nullptr, nullptr, "", QString()},
        {nullptr, nullptr, nullptr, QStringLiteral("/tmp")},
    };
    for (const auto &c : cases) {
        // The three objects go out of scope at the end of each pass, so every case starts from the
        // real environment and not from the values of the case before.
        ScopedEnv xdg("XDG_CACHE_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        ScopedEnv tmp("TMPDIR", c.tmpdir);
        EXPECT_EQ(StartupDiagnostics::resolveDir(), c.expected)
            << (c.xdg ? c.xdg : "<unset>") << " " << (c.home ? c.home : "<unset>");
    }
}

TEST_F(StartupDiagnosticsTest, InitEmptiesTheFileAndWritesTheBanner)
{
    // The temporary byte array lives until the end of this declaration. That is long enough, since
    // the constructor has handed the value to qputenv() by then.
    ScopedEnv xdg("XDG_CACHE_HOME", m_dir.path().toUtf8().constData());
    ScopedEnv display("DISPLAY", ":42");
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    const QString folder = m_dir.path() + QStringLiteral("/kalvoroev/mitglieder");
    // The folder and an old log are put there first, so the test can tell a file that was emptied
    // from one that was merely appended to.
    QDir().mkpath(folder);
    QFile old(folder + QStringLiteral("/startup.log"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("left over from the previous start\n");
    old.close();

    StartupDiagnostics::init();

    EXPECT_EQ(StartupDiagnostics::logFilePath(), folder + QStringLiteral("/startup.log"));
    const QString log = readLog();
    EXPECT_FALSE(log.contains(QStringLiteral("left over")));
    const QStringList lines = log.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Must be an ASSERT: the checks below read fixed positions up to 21, which would be out of
    // range in a shorter log.
    ASSERT_GE(lines.size(), 22);
    // Accepts milliseconds or microseconds, that is three or six digits after the point, and no
    // time zone before the bracket.
    const QRegularExpression stamp(
        QStringLiteral(R"(^\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?\] )"));
    for (const QString &line : lines)
        EXPECT_TRUE(stamp.match(line).hasMatch()) << line.toStdString();
    // The stamp itself holds no "] ", so the first one found ends it, and the 2 skips those two
    // characters. The positions are part of the format: heading at 9, hints from 10 to 20, closing
    // line at 21.
    auto text = [&](int i) { return lines[i].mid(lines[i].indexOf(QStringLiteral("] ")) + 2); };
    EXPECT_EQ(text(0), QString(50, QLatin1Char('=')));
    EXPECT_TRUE(text(1).startsWith(QStringLiteral("startup @ ")));
    EXPECT_EQ(text(2), QString(50, QLatin1Char('=')));
    EXPECT_TRUE(text(3).startsWith(QStringLiteral("OS: macos ")));
    EXPECT_TRUE(text(5).startsWith(QStringLiteral("locale: ")));
    EXPECT_TRUE(text(6).startsWith(QStringLiteral("executable: /")));
    EXPECT_EQ(text(7), QStringLiteral("cwd: ") + QDir::currentPath());
    EXPECT_EQ(text(8), QStringLiteral("inDebug: false  inProfile: false  inRelease: true"));
    EXPECT_EQ(text(9), QStringLiteral("-- environment hints --"));
    // The test does not set this variable, so the expected line is built from whatever the machine
    // has, with the same mark for an unset one.
    EXPECT_EQ(text(10), QStringLiteral("  XDG_SESSION_TYPE=")
                            + (qEnvironmentVariableIsSet("XDG_SESSION_TYPE")
                                   ? qEnvironmentVariable("XDG_SESSION_TYPE")
                                   : QStringLiteral("<unset>")));
    EXPECT_EQ(text(12), QStringLiteral("  WAYLAND_DISPLAY=<unset>"));
    EXPECT_EQ(text(13), QStringLiteral("  DISPLAY=:42"));
    EXPECT_TRUE(text(20).startsWith(QStringLiteral("  container=")));
    EXPECT_EQ(text(21), QStringLiteral("-- end environment --"));
    // The memory copy and the file must agree line for line, which also shows that no entry spans
    // several lines here.
    EXPECT_EQ(StartupDiagnostics::entries().size(), lines.size());
}

TEST_F(StartupDiagnosticsTest, LogFileIsPrivateAndASymlinkIsNeverFollowed)
{
    ScopedEnv xdg("XDG_CACHE_HOME", m_dir.path().toUtf8().constData());
    const QString folder = m_dir.path() + QStringLiteral("/kalvoroev/mitglieder");
    QDir().mkpath(folder);
    const QString victim = m_dir.path() + QStringLiteral("/victim.txt");
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::WriteOnly));
    v.write("precious");
    v.close();
    // The link sits exactly where the log would go. Opening it in the usual way would empty the
    // file behind it, so the word "precious" is the proof that it was not followed.
    ASSERT_TRUE(QFile::link(victim, folder + QStringLiteral("/startup.log")));

    StartupDiagnostics::init();
    StartupDiagnostics::log(QStringLiteral("still logged"));

    QFile check(victim);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("precious"));
    // Leaves open whether the log moves elsewhere or has no file at all. Either way the line
    // logged afterwards must still be in memory.
    EXPECT_NE(StartupDiagnostics::logFilePath(), folder + QStringLiteral("/startup.log"));
    EXPECT_TRUE(StartupDiagnostics::entries().last().endsWith(QStringLiteral("still logged")));
}

TEST_F(StartupDiagnosticsTest, UnwritableFolderKeepsLinesInMemory)
{
    // No folder can be created under /proc, not even by root, so the failure does not depend on
    // who runs the test.
    ScopedEnv xdg("XDG_CACHE_HOME", "/proc/kalvoro-no-such-place");
    StartupDiagnostics::init();
    StartupDiagnostics::log(QStringLiteral("hello"));
    EXPECT_TRUE(StartupDiagnostics::entries().last().endsWith(QStringLiteral("] hello")));
}

TEST_F(StartupDiagnosticsTest, StepOutcomesAreLoggedWithLabelAndDuration)
{
    ScopedEnv xdg("XDG_CACHE_HOME", m_dir.path().toUtf8().constData());
    StartupDiagnostics::init();

    // The good step runs first, because the failure flag is checked as false after it and as true
    // after the broken one.
    auto done = runTask(StartupDiagnostics::stepWithTimeout<int>(
        QStringLiteral("Quick.step"), 3s, [] { return finishesAfter(10ms, 7); }));
    EXPECT_EQ(done, 7);
    EXPECT_FALSE(StartupDiagnostics::stepFailed());

    auto failed = runTask(StartupDiagnostics::stepWithTimeout<int>(
        QStringLiteral("Broken.step"), 3s, [] { return throwsAfter(5ms); }));
    EXPECT_FALSE(failed.has_value());
    EXPECT_TRUE(StartupDiagnostics::stepFailed());

    const QString log = readLog();
    // The START line follows the stamp directly, while the outcome lines are indented by two more
    // blanks. The durations vary from run to run, so those lines are matched by pattern.
    EXPECT_TRUE(log.contains(QStringLiteral("] → START Quick.step (budget 3s)\n")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(\]   ← DONE  Quick\.step  \(\d+ms\)\n)"))
                    .match(log)
                    .hasMatch())
        << log.toStdString();
    EXPECT_TRUE(
        QRegularExpression(
            QStringLiteral(R"(\]   ✗ FAIL  Broken\.step  \(\d+ms\): device registration broke\n)"))
            .match(log)
            .hasMatch())
        << log.toStdString();
}

TEST_F(StartupDiagnosticsTest, AFailureIsFollowedByTheStackWhereItsErrorWasMade)
{
    StartupDiagnostics::init();
    // One of the app's own errors keeps the stack where it was made; any other error gets the
    // stack where the step's runner caught it.
    auto made = runTask(StartupDiagnostics::stepWithTimeout<int>(
        QStringLiteral("Decode.step"), 3s, [] { return decodesGarbageAfter(5ms); }));
    EXPECT_FALSE(made.has_value());
    auto caught = runTask(StartupDiagnostics::stepWithTimeout<int>(
        QStringLiteral("Broken.step"), 3s, [] { return throwsAfter(5ms); }));
    EXPECT_FALSE(caught.has_value());

    // Five blanks, the module, "+0x" with a hexadecimal offset, and perhaps a name: "
    // program+0x1a2f" matches, with or without " someFunction" behind it.
    static const QRegularExpression frame(QStringLiteral(R"(^     \S+\+0x[0-9a-f]+( \S.*)?$)"));
    // The label includes FAIL and its two blanks, since the step's name alone would already match
    // the START line.
    for (const char *label : {"FAIL  Decode.step", "FAIL  Broken.step"}) {
        SCOPED_TRACE(label);
        const QStringList lines = stackLinesAfter(QString::fromLatin1(label));
        EXPECT_GE(lines.size(), 1);
        EXPECT_LE(lines.size(), 8);
        for (const QString &line : lines)
            EXPECT_TRUE(frame.match(line).hasMatch()) << line.toStdString();
    }
    // Made in the app's code: the module that holds it (libApp.so in the host program, the test
    // program here) and the offset in it, which addr2line turns into a function and line with
    // the build's symbols. A name only where the dynamic symbol table has one: the app's own
    // functions are hidden there, but for the few the host and the plug-ins call.
    const QString made8 = stackLinesAfter(QStringLiteral("FAIL  Decode.step")).join('\n');
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // Looks at the first frame only: it must lie in this program, not in a system library.
    EXPECT_TRUE(made8.startsWith(QStringLiteral("     ") + program + QStringLiteral("+0x")))
        << made8.toStdString();
    // The frames that build the error or record the stack would push out useful ones, as at most
    // eight are logged.
    EXPECT_FALSE(made8.contains(QStringLiteral("NetworkError::format"))) << made8.toStdString();
    EXPECT_FALSE(made8.contains(QStringLiteral("StackTrace::capture"))) << made8.toStdString();
}

TEST_F(StartupDiagnosticsTest, ATimeoutHasNoStackLines)
{
    StartupDiagnostics::init();
    // The step's own time-out error counts as a time-out too.
    auto result = runTask(StartupDiagnostics::stepWithTimeout<int>(
        QStringLiteral("Probe.step"), 3s, [] { return timesOutItselfAfter(5ms); }));
    EXPECT_FALSE(result.has_value());
    // Looking at the last entry checks two things at once: the error was filed as a time-out, and
    // no stack lines came after it.
    EXPECT_TRUE(
        StartupDiagnostics::entries().last().contains(QStringLiteral("TIMEOUT  Probe.step")))
        << StartupDiagnostics::entries().last().toStdString();
}

TEST_F(StartupDiagnosticsTest, OverrunIsLoggedAsTimeoutAndTheWorkStillCompletes)
{
    StartupDiagnostics::init();
    // The step writes through a pointer to this local after the runner has returned, so the test
    // must not end before the step does. The wait at the end sees to that.
    bool completed = false;
    auto result = runTask(
        StartupDiagnostics::stepWithTimeout<void>(QStringLiteral("Slow.step"), 200ms, [&completed] {
            return diagnosticsOverrun(&completed);
        }));
    EXPECT_FALSE(result.has_value());
    EXPECT_FALSE(completed) << "the caller stops waiting at the budget";
    const QString last = StartupDiagnostics::entries().last();
    // The last line: no stack lines follow a time-out.
    EXPECT_TRUE(last.contains(QStringLiteral("  ✗ TIMEOUT  Slow.step  ("))) << last.toStdString();
    EXPECT_TRUE(waitUntil([&] { return completed; }, 3s)) << "an overrun step is not cancelled";
}

TEST_F(StartupDiagnosticsTest, ReportIsSealedWithTheKeyAndCarriesTheWholeLog)
{
    StartupDiagnostics::init();
    // The umlaut takes two bytes in UTF-8, so a wrong conversion on the way into the report would
    // show.
    StartupDiagnostics::log(QStringLiteral("a line with ümlauts"));
    const QByteArray key =
        QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    const QByteArray plain =
        StartupDiagnostics::buildReport(QStringLiteral("1.2.3"), QStringLiteral("dev-1"));
    // Sealing the same text twice with one key lets the test compare the IVs. GCM loses its
    // protection if an IV is used again under the same key.
    const QByteArray first = StartupDiagnostics::sealReport(plain, key);
    const QByteArray second = StartupDiagnostics::sealReport(plain, key);

    const auto envelope = nlohmann::json::parse(first.toStdString());
    // Compares the raw text because the parsed object sorts its keys and would hide their order.
    EXPECT_TRUE(first.startsWith("{\"v\":1,\"iv\":\""));
    EXPECT_EQ(envelope["v"], 1);
    const QByteArray iv = QByteArray::fromBase64(QByteArray::fromStdString(envelope["iv"]));
    EXPECT_EQ(iv.size(), 12);
    EXPECT_NE(envelope["iv"], nlohmann::json::parse(second.toStdString())["iv"]);
    // Opening gets only the key, the IV and the data, so the authentication tag has to travel
    // inside one of the two envelope fields.
    const auto opened =
        AesGcm::open(key, iv, QByteArray::fromBase64(QByteArray::fromStdString(envelope["data"])));
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(*opened, plain);

    // Keys in the order the backend reads them.
    const QString text = QString::fromUtf8(plain);
    EXPECT_TRUE(text.startsWith(
        QStringLiteral("{\"mitgliedernummer\":\"\",\"device_id\":\"dev-1\",\"platform\":\"macos\","
                       "\"app_version\":\"1.2.3\",\"logs\":[{\"timestamp\":\"")));
    const auto report = nlohmann::json::parse(plain.toStdString());
    // The whole log travels as the message of a single entry, so the line logged above is searched
    // for inside that one text.
    EXPECT_EQ(report["logs"][0]["level"], "info");
    EXPECT_EQ(report["logs"][0]["tag"], "STARTUP");
    EXPECT_NE(
        QString::fromStdString(report["logs"][0]["message"]).indexOf(QStringLiteral("ümlauts")),
        -1);
}

TEST(AesGcmKey, HexKeyMustBe64HexDigits)
{
    // The first key is too short. The second has the right length but "g" is no hexadecimal digit.
    // In the third each pair "aa" becomes one byte, so 64 digits give 32 bytes.
    EXPECT_FALSE(AesGcm::keyFromHex(QStringLiteral("abc")).has_value());
    EXPECT_FALSE(AesGcm::keyFromHex(QString(64, QLatin1Char('g'))).has_value());
    const auto key = AesGcm::keyFromHex(QString(64, QLatin1Char('a')));
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->size(), 32);
    // Where char is signed, the byte would compare as -86 and not as 170, hence the cast.
    EXPECT_EQ(static_cast<unsigned char>(key->at(0)), 0xaa);
}

// Adds a fake backend and an environment that leads the app to it. init() has already run when a
// test body starts, so the banner is in every report.
class StartupReportUploadTest : public StartupDiagnosticsTest
{
protected:
    void SetUp() override
    {
        StartupDiagnosticsTest::SetUp();
        // The backend has to be listening before the environment is built on it, and init() comes
        // last so that the log starts under that environment.
        ASSERT_TRUE(m_backend.start());
        m_environment.emplace(m_backend, BackendEnvironment::Trust::System);
        StartupDiagnostics::init();
    }
    void TearDown() override
    {
        m_environment.reset();
        // One test sets this variable directly. Clearing it here keeps later tests off the Flatpak
        // endpoint even if that test stops early.
        qunsetenv("FLATPAK_ID");
        StartupDiagnosticsTest::TearDown();
    }

    FakeBackend m_backend;
    // Optional because it can be built only after the backend has started. Declared after the
    // backend, it is also destroyed before it.
    std::optional<BackendEnvironment> m_environment;
};

TEST_F(StartupReportUploadTest, PostsTheEncryptedReportAndLogsTheStatus)
{
    // A server error is still an answer: it must be logged with its status and not as a failed
    // upload.
    m_backend.setRoute("POST", QStringLiteral("/api/logs/mitglieder_macos.php"),
                       FakeResponse::json("{}", 500));
    runTask(StartupDiagnostics::uploadToServer(QStringLiteral("1.0.0"), QStringLiteral("dev-9")));

    const auto requests = m_backend.requestsTo(QStringLiteral("/api/logs/mitglieder_macos.php"));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].header("Content-Type"), QByteArray("application/json"));
    EXPECT_FALSE(requests[0].hasHeader("Authorization"));
    const auto envelope = nlohmann::json::parse(requests[0].body.toStdString());
    // The same setting the upload takes its key from, so opening the envelope shows that the
    // configured key was used.
    const auto key = AesGcm::keyFromHex(AppSettings::instance().startupReportKeyHex());
    const auto plain =
        AesGcm::open(*key, QByteArray::fromBase64(QByteArray::fromStdString(envelope["iv"])),
                     QByteArray::fromBase64(QByteArray::fromStdString(envelope["data"])));
    ASSERT_TRUE(plain.has_value());
    const auto report = nlohmann::json::parse(plain->toStdString());
    EXPECT_EQ(report["device_id"], "dev-9");
    const QString message = QString::fromStdString(report["logs"][0]["message"]);
    // The upload's own first line is inside the report, so it must be logged before the report is
    // built. The status line can only follow later and is checked in memory.
    EXPECT_TRUE(message.contains(QStringLiteral("→ uploadToServer (https://")));
    EXPECT_TRUE(message.contains(QStringLiteral("-- end environment --")));
    EXPECT_TRUE(StartupDiagnostics::entries().last().endsWith(
        QStringLiteral("  ← uploadToServer status=500")));
}

TEST_F(StartupReportUploadTest, FlatpakSendsToItsOwnEndpoint)
{
    qputenv("FLATPAK_ID", "");
    runTask(StartupDiagnostics::uploadToServer(QStringLiteral("1.0.0"), QStringLiteral("d")));
    // No route is set for this path: the test counts the request that arrives and does not care
    // about the answer.
    EXPECT_EQ(m_backend.requestsTo(QStringLiteral("/api/logs/mitglieder_flatpack.php")).size(), 1);
}

TEST_F(StartupReportUploadTest, ServerFaultsAreLoggedAndNeverThrown)
{
    struct Case
    {
        const char *name;
        FakeResponse response;
        const char *expected;
    };
    FakeResponse dropped;
    dropped.drop = true;
    FakeResponse garbage = FakeResponse::json("<<not json>>", 200);
    // A lost connection has no status and gives the failure line. A body that is no JSON changes
    // nothing, as the status 200 is logged all the same.
    const Case cases[] = {
        {"dropped", dropped, "  ✗ uploadToServer failed: "},
        {"garbage", garbage, "  ← uploadToServer status=200"},
    };
    for (const auto &c : cases) {
        m_backend.setRoute("POST", QStringLiteral("/api/logs/mitglieder_macos.php"), c.response);
        EXPECT_NO_THROW(
            runTask(StartupDiagnostics::uploadToServer(QStringLiteral("1"), QStringLiteral("d"))));
        EXPECT_TRUE(StartupDiagnostics::entries().last().contains(QString::fromUtf8(c.expected)))
            << c.name << ": " << StartupDiagnostics::entries().last().toStdString();
    }
}

TEST_F(StartupReportUploadTest, ServerDownIsLoggedAsFailure)
{
    qputenv("KALVORO_API_HOST", "127.0.0.1:1");
    // The settings must be read again after the variable changes and before the upload, so that
    // the new host is in force. Nothing is expected to listen on port 1, so the connection fails.
    AppSettings::reload();
    runTask(StartupDiagnostics::uploadToServer(QStringLiteral("1"), QStringLiteral("d")));
    EXPECT_TRUE(StartupDiagnostics::entries().last().contains(
        QStringLiteral("  ✗ uploadToServer failed: ")));
}
