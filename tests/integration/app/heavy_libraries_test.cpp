// After start-up the program has neither QtWebEngine, GStreamer nor a PDF library in its address
// space: the web view, the call engine and the PDF renderer are plug-ins loaded when first used,
// so a start that uses none of them never maps them (nor does the app library need one). Checked
// on the real program, with the private session's key store and the fake backend, once its first
// page has been painted; and in this process, before and after a first call.
#include "fake_backend.h"
#include "plugins/linux_facilities.h"
#include "services/api/api_service.h"
#include "services/calls/voice_call_service.h"
#include "services/platform/platform_registry.h"
#include "support/fake_storage.h"
#include "support/pulse_audio_server.h"
#include "support/run_task.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace heavy_libraries_test {

// The program under test, stopped by its own process id when the test ends.
struct HostProgram
{
    QProcess process;
    ~HostProgram()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
};

} // namespace heavy_libraries_test

TEST(HeavyLibrariesTest, NoWebEngineGStreamerOrPdfLibraryIsMappedAfterStartUp)
{
    FakeBackend backend;
    ASSERT_TRUE(backend.start());
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
    env.insert("XDG_CACHE_HOME", home.path() + "/.cache");
    env.insert("XDG_DATA_HOME", home.path() + "/.local/share");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KALVORO_API_HOST", backend.hostAndPort());
    env.insert("KALVORO_RELEASE_BASE", backend.baseUrl() + "/mitglieder");
    env.insert("KALVORO_WEB_DOMAIN", "127.0.0.1");
    env.insert("KALVORO_PINNED_CA", backend.caPemPath());
    env.insert("KALVORO_SYSTEM_CA", backend.caPemPath());
    // Makes the program report its first paint ("FIRST_PAINT ...").
    env.insert("KALVORO_BENCH_T0_NS", "0");

    heavy_libraries_test::HostProgram program;
    program.process.setProcessEnvironment(env);
    program.process.start(KALVORO_HOST_PROGRAM, {});
    ASSERT_TRUE(program.process.waitForStarted(5000));
    QByteArray output;
    const bool painted = waitUntil(
        [&] {
            output += program.process.readAllStandardOutput();
            return output.contains("FIRST_PAINT ");
        },
        60s);
    ASSERT_TRUE(painted) << output.toStdString();

    QFile maps(QStringLiteral("/proc/%1/maps").arg(program.process.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = maps.readAll().split('\n');
    bool appMapped = false;
    QByteArray heavy;
    for (const QByteArray &line : lines) {
        appMapped = appMapped || line.contains("/libApp.so");
        if (line.contains("libQt6WebEngine") || line.contains("/libgst")
            || line.contains("/libpoppler") || line.contains("/libQt6Pdf"))
            heavy += line + '\n';
    }
    // The map read is the program's own.
    EXPECT_TRUE(appMapped);
    EXPECT_TRUE(heavy.isEmpty()) << heavy.toStdString();
}

// In a process that has the Linux facilities registered, nothing of GStreamer is mapped until
// the first call asks for the microphone; then the call engine's plug-in brings it in.
TEST(HeavyLibrariesTest, GStreamerIsMappedOnceTheFirstCallStarts)
{
    auto gstreamerMapped = [] {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libgst");
    };
    qputenv("GST_REGISTRY", KALVORO_GST_REGISTRY);
    PulseAudioServer pulse;
    ASSERT_TRUE(pulse.start());
    FakeStorage storage;
    registerLinuxFacilities(PlatformRegistry::instance());
    ASSERT_FALSE(gstreamerMapped());

    VoiceCallService::resetForTests();
    ApiService::resetForTests();
    // No credentials: the call fails for want of a relay, after the microphone was opened.
    EXPECT_FALSE(runTask(VoiceCallService::instance().startCall(1), 20s));
    EXPECT_EQ(VoiceCallService::instance().lastStartFailure(), CallStartFailure::turnUnavailable);
    EXPECT_TRUE(gstreamerMapped());
    VoiceCallService::resetForTests();
    PlatformRegistry::instance().clear();
}
