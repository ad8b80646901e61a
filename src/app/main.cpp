#include "main.h"

#include "app/app_wiring.h"
#include "app/mitglied_app.h"
#include "app/mitglied_application.h"
#include "services/api/api_service.h"
#include "services/core/language_service.h"
#include "services/core/logger_service.h"
#include "services/core/platform_identity.h"
#include "services/diagnostics/security_event_reporter.h"
#include "services/diagnostics/startup_diagnostics.h"
#include "services/net/network_resilience.h"
#include "services/platform/host_window.h"
#include "services/platform/platform_service.h"
#include "services/session/platform_factory.h"
#include "services/updates/update_service.h"
#include "utils/console.h"
#include "utils/coro/detach.h"
#include "utils/exception_text.h"
#include "utils/log_categories.h"
#include "widgets/kit/brand_background.h"
#include "widgets/kit/theme.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

using namespace std::chrono_literals;

namespace kalvoro {

namespace {

// Values that later services provide; read at the moment they are needed.
QString currentAppVersion()
{
    return UpdateService::currentVersion();
}

QString loggerDeviceId()
{
    return LoggerService::instance().deviceId().value_or(QStringLiteral("unknown"));
}

QCoro::Task<> updateInitVersion()
{
    co_await UpdateService::initVersion();
}

// The answer (device valid, tokens loaded) is not used here: without a valid device the
// member simply has to sign in again.
QCoro::Task<> apiInitialize()
{
    co_await ApiService::instance().initialize();
}

// Puts the content into the host's window without letting its size hints move or resize it.
void installKeepingFrame(QMainWindow *window, QWidget *content)
{
    const QRect frame = window->geometry();
    window->setCentralWidget(content);
    window->setGeometry(frame);
    window->update();
}

} // namespace

std::vector<StartupStep> defaultStartupSteps()
{
    return {
        {QStringLiteral("LanguageService.load"), 3s,
         [] { return LanguageService::instance().load(); }},
        {QStringLiteral("LoggerService.init"), 5s, [] { return LoggerService::instance().init(); }},
        {QStringLiteral("UpdateService.initVersion"), 5s, [] { return updateInitVersion(); }},
        {QStringLiteral("ApiService.initialize"), 15s, [] { return apiInitialize(); }},
        {QStringLiteral("NetworkResilience.start"), 15s,
         [] { return NetworkResilience::instance().start(); }},
        {QStringLiteral("SecurityEventReporter.start"), 5s,
         [] {
             // Read when the step starts: the version from step 3, the device id from step 2.
             return SecurityEventReporter::instance().start(
                 currentAppVersion(), loggerDeviceId(),
                 {.platform = QString::fromLatin1(PlatformIdentity::platform),
                  .osVersion = PlatformIdentity::osVersionText()});
         }},
        {QStringLiteral("PlatformFactory.desktop.initialize"), 8s,
         [] { return PlatformFactory::instance().initialize(); }},
    };
}

void installErrorHook()
{
    MitgliedApplication::setErrorHandler([](std::exception_ptr error, const QString &receiver,
                                            int eventType) {
        static int reports = 0;
        const QString text = exceptionText(error);
        // The receiver and event the first time; a repeating fault then gets one short line
        // each, so it does not flood the console.
        if (reports++ == 0) {
            qCCritical(lcApp).noquote() << "exception caught by the Qt event loop while delivering "
                                           "event type"
                                        << eventType << "to" << receiver << ":" << text;
        } else {
            qCCritical(lcApp).noquote() << "another exception was thrown:" << text;
        }
        StartupDiagnostics::log(QStringLiteral("Qt event handler error: ") + text);
        Console::line("CRASH", QStringLiteral("Qt event handler error: ") + text);
    });
}

QCoro::Task<MitgliedApp *> runStartup(QMainWindow *window, std::vector<StartupStep> steps,
                                      std::chrono::milliseconds reportDelay)
{
    QPointer<QMainWindow> host(window);
    HostWindow::set(window);
    // The brand's background from the first frame while the steps run, not a blank grey window.
    if (host)
        installKeepingFrame(host, new BrandBackground());
    StartupDiagnostics::init();
    installErrorHook();

    for (auto &step : steps)
        co_await StartupDiagnostics::stepWithTimeout<void>(step.label, step.budget, step.run);

    StartupDiagnostics::log(QStringLiteral("→ runApp()"));
    // The shell's look comes with the root: the steps show nothing, and meanwhile the font
    // list can load beside the GUI thread.
    Theme::apply();
    MitgliedApp *root = nullptr;
    if (host) {
        root = new MitgliedApp();
        installKeepingFrame(host, root);
    }

    // The report leaves once per process, whatever happened to the steps.
    QTimer::singleShot(reportDelay, [] {
        detach(StartupDiagnostics::uploadToServer(currentAppVersion(), loggerDeviceId()),
               "STARTUP");
    });
    co_return root;
}

void appMain(QMainWindow *window)
{
    AppWiring::install();
    detach(runStartup(window, defaultStartupSteps(), 3s), "STARTUP");
}

} // namespace kalvoro
