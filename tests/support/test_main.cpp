// Runs every test inside the Qt event loop of a real application object, so coroutines,
// timers and network replies behave as in the program.
#include "app/app_wiring.h"
#include "app/mitglied_application.h"
#include "services/core/app_settings.h"
#include "support/service_reset.h"
#include "widgets/kit/animations.h"

#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Tests talk to loopback only. The API host and the release base that a test does not set itself
// point at a refused port on 127.0.0.1, also after a test has unset its own override, so no test
// can reach the association's real hosts. (The web domain needs no guard: only the real web
// engine, which its tests give a loopback domain, ever loads a page.)
void pinAddressesToLoopback()
{
    static const std::pair<const char *, const char *> defaults[] = {
        {"KALVORO_API_HOST", "127.0.0.1:9"},
        {"KALVORO_RELEASE_BASE", "https://127.0.0.1:9/mitglieder"},
    };
    bool changed = false;
    for (const auto &[name, value] : defaults) {
        if (qEnvironmentVariableIsEmpty(name)) {
            qputenv(name, value);
            changed = true;
        }
    }
    if (changed)
        AppSettings::reload();
}

class LoopbackGuard : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &) override { pinAddressesToLoopback(); }
    void OnTestEnd(const ::testing::TestInfo &) override { pinAddressesToLoopback(); }
};

// Every test starts with the entrance effects jumping to their end, so what a page shows is
// there at once; a test of the effects themselves turns them on, for itself only.
class AnimationsOff : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &) override { Animations::setEnabled(false); }
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    pinAddressesToLoopback();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new LoopbackGuard);
    ::testing::UnitTest::GetInstance()->listeners().Append(new AnimationsOff);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ServiceResetListener);
    // As in the host program: the web view's engine, loaded later as a plug-in, needs it.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    MitgliedApplication app(argc, argv);
    AppWiring::install();
    app.setQuitOnLastWindowClosed(false);
    int result = 0;
    QTimer::singleShot(0, [&] {
        result = RUN_ALL_TESTS();
        QCoreApplication::exit(result);
    });
    app.exec();
    // The verdict is in: end here rather than through the C library's exit handlers. Those run
    // OpenSSL's global clean-up while worker threads of Qt's network stack may still be ending,
    // which now and then crashes a process whose tests all passed.
    std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    // _Exit skips the leak checker's exit hook: the sanitizer build checks here, and a leak
    // ends the run with a failure.
    __lsan_do_leak_check();
#endif
    std::_Exit(result);
}
