// Signed-in start-up: a start with a remembered member, tokens and a registered device in the
// key store, process start to the dashboard's first paint, against the stack's floor
// (bench/stack_floor_window) measured in the same run: the median of the ratios of alternating
// runs, each app run against the floor run after it, after one warm-up run of each.
// Usage (inside a private session bus with an unlocked key store, scripts/with-keyring):
//   signed_in_startup_bench APP STACK_FLOOR_WINDOW [RUNS]
// The app gets that session bus, a private system bus on which a stand-in UPower reports a
// laptop battery (so the device step makes no battery pauses), and the fake backend on
// loopback answering the device check and the silent sign-in at once.
// Prints "startup_signed_in_ms" against the floor (see BenchFigure); exits 1 over its budget
// of 2.5x. Fewer than ten runs are marked as a quick look.
#include "bench_figure.h"
#include "bench_process.h"
#include "fake_backend.h"
#include "integration/fake_dbus_properties.h"
#include "integration/private_bus.h"
#include "plugins/linux_preferences_store.h"
#include "plugins/linux_secure_key_store.h"
#include "services/core/secure_storage.h"
#include "services/core/storage_keys.h"
#include "services/platform/platform_registry.h"

#include <QCoreApplication>
#include <QCoroTask>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The app's own sign-in, start-up steps and dashboard cost at most one and a half floors again.
constexpr double kSignedInBudget = 2.5;
constexpr int kPaintTimeoutMs = 20000;
const QString kMember = QStringLiteral("M12345");

// The preferences of an earlier start: the language chosen, the diagnostics question answered.
void rememberEarlierStart(const BenchProcess &process)
{
    LinuxPreferencesStore preferences(process.home()
                                      + QStringLiteral("/.config/kalvoroev/mitglieder/"
                                                       "preferences.ini"));
    QCoro::waitFor(preferences.setString(PreferenceKeys::appLocale, QStringLiteral("de")));
    QCoro::waitFor(preferences.setBool(PreferenceKeys::diagnosticAsked, true));
    QCoro::waitFor(preferences.setBool(PreferenceKeys::diagnosticEnabled, false));
}

std::optional<double> signedInFirstPaint(const QString &program, const FakeBackend &backend,
                                         const QString &systemBus)
{
    BenchProcess process(program, backend, true);
    process.useSessionBus();
    process.useSystemBus(systemBus);
    process.setEnvironment(QStringLiteral("KALVORO_BENCH_PAINT_OF"),
                           QStringLiteral("MitgliedDashboard"));
    rememberEarlierStart(process);
    process.start();
    return process.waitForFirstPaint(kPaintTimeoutMs);
}

// The floor runs on the same buses as the app: its one key-store read is then a real Secret
// Service round trip, as the app's first read is.
std::optional<double> floorFirstPaint(const QString &program, const FakeBackend &backend,
                                      const QString &systemBus)
{
    BenchProcess process(program, backend, true);
    process.useSessionBus();
    process.useSystemBus(systemBus);
    process.start();
    return process.waitForFirstPaint(kPaintTimeoutMs);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: signed_in_startup_bench APP STACK_FLOOR_WINDOW [RUNS]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        std::fprintf(stderr, "signed_in_startup_bench: needs a session bus with a key store "
                             "(run it under scripts/with-keyring)\n");
        return 2;
    }
    const QString appProgram = QString::fromLocal8Bit(argv[1]);
    const QString floorProgram = QString::fromLocal8Bit(argv[2]);
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 10;

    FakeBackend backend;
    if (!backend.start()) {
        std::fprintf(stderr, "signed_in_startup_bench: the fake backend did not start\n");
        return 2;
    }
    backend.setRoute("POST", QStringLiteral("/api/auth/login_request.php"),
                     FakeResponse::json(R"({"success":true,"data":{"auto_approved":true,
                         "token":"at-bench","refresh_token":"rt-bench",
                         "user":{"name":"Erika Muster","mitgliedernummer":"M12345",
                                 "email":"erika@example.org","status":"active"}}})"));

    // The device registered at the last sign-in: its key is validated at once.
    backend.setRoute("POST", QStringLiteral("/api/device/validate.php"),
                     FakeResponse::json(R"({"success":true})"));

    // The remembered member, the tokens of the last sign-in and the registered device, in the
    // session's key store.
    PlatformRegistry::instance().set<SecureKeyStore>(std::make_shared<LinuxSecureKeyStore>());
    try {
        QCoro::waitFor(secureStorage.write(SecureKeys::deviceKey, QStringLiteral("dk-bench")));
        QCoro::waitFor(secureStorage.write(SecureKeys::deviceId, QStringLiteral("device-bench")));
        QCoro::waitFor(secureStorage.write(SecureKeys::approvalMitgliedernummer, kMember));
        QCoro::waitFor(secureStorage.write(SecureKeys::accessToken, QStringLiteral("at-bench")));
        QCoro::waitFor(secureStorage.write(SecureKeys::refreshToken, QStringLiteral("rt-bench")));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "signed_in_startup_bench: the key store failed: %s\n", error.what());
        return 2;
    }

    // A laptop battery, three quarters full and discharging.
    PrivateBus systemBus;
    if (systemBus.address().isEmpty()) {
        std::fprintf(stderr, "signed_in_startup_bench: no private system bus\n");
        return 2;
    }
    FakeDBusProperties upower(QStringLiteral("org.freedesktop.UPower"), systemBus.address());
    if (!upower.ok()) {
        std::fprintf(stderr, "signed_in_startup_bench: the stand-in battery service failed\n");
        return 2;
    }
    const QString device = QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice");
    const QString interface = QStringLiteral("org.freedesktop.UPower.Device");
    upower.set(device, interface, QStringLiteral("IsPresent"), true);
    upower.set(device, interface, QStringLiteral("Type"), 2u);
    upower.set(device, interface, QStringLiteral("Percentage"), 75.0);
    upower.set(device, interface, QStringLiteral("State"), 2u);

    std::vector<double> appTimes;
    std::vector<double> floorTimes;
    signedInFirstPaint(appProgram, backend, systemBus.address());
    floorFirstPaint(floorProgram, backend, systemBus.address());
    // Each app run beside its floor run, the order turned round every time.
    for (int i = 0; i < runs; ++i) {
        for (int k = 0; k < 2; ++k) {
            if ((i + k) % 2 == 0) {
                if (auto t = signedInFirstPaint(appProgram, backend, systemBus.address()))
                    appTimes.push_back(*t);
            } else if (auto t = floorFirstPaint(floorProgram, backend, systemBus.address())) {
                floorTimes.push_back(*t);
            }
        }
    }
    if (appTimes.size() + floorTimes.size() < size_t(2 * runs)) {
        std::fprintf(stderr, "signed_in_startup_bench: a program did not paint in %d of %d runs\n",
                     int(size_t(2 * runs) - appTimes.size() - floorTimes.size()), 2 * runs);
        return 1;
    }
    const bool within =
        BenchFigure::reportPairs("startup_signed_in_ms", appTimes, floorTimes, kSignedInBudget);
    BenchFigure::noteRuns(runs);
    return within ? 0 : 1;
}
