#include "services/diagnostics/diagnostic_service.h"
#include "services/core/request_profiles.h"

#include "services/core/app_settings.h"
#include "services/core/http_client_factory.h"
#include "services/core/platform_identity.h"
#include "services/core/storage_keys.h"
#include "services/diagnostics/startup_diagnostics.h"
#include "services/net/http_client.h"
#include "services/net/json_exchange.h"
#include "services/platform/battery.h"
#include "services/platform/platform_registry.h"
#include "services/platform/preferences_store.h"
#include "utils/app_timer.h"
#include "utils/clock.h"
#include "utils/console.h"
#include "utils/coro/detach.h"
#include "utils/coro/pause_for.h"
#include "utils/coro/wait_at_most.h"
#include "utils/exception_text.h"
#include "utils/secure_random.h"
#include "utils/service_holder.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QLocale>
#include <QPointer>
#include <QUrl>

#include <stdexcept>

namespace {

DiagnosticService *s_diagnosticService = nullptr;

const char *diagnosticBatteryStateName(BatteryState state)
{
    switch (state) {
    case BatteryState::full:
        return "full";
    case BatteryState::charging:
        return "charging";
    case BatteryState::connectedNotCharging:
        return "connected_not_charging";
    case BatteryState::discharging:
        return "discharging";
    case BatteryState::unknown:
        break;
    }
    return "unknown";
}

// One battery value, read within the time limit; throws on a failure or when time runs out.
template <typename T> QCoro::Task<T> diagnosticBatteryRead(std::function<QCoro::Task<T>()> read)
{
    auto outcome = co_await waitAtMost<T>(std::move(read), DiagnosticService::batteryReadTimeout);
    if (outcome.status == WaitStatus::Failed)
        std::rethrow_exception(outcome.error);
    if (outcome.status == WaitStatus::TimedOut)
        throw std::runtime_error("battery read timed out after 3 s");
    co_return std::move(*outcome.value);
}

} // namespace

DiagnosticService::DiagnosticService()
    : m_sessionStart(Clock::now())
    , m_client(HttpClientFactory::createPinnedHttpClient())
{}

DiagnosticService::~DiagnosticService() = default;

DiagnosticService &DiagnosticService::instance()
{
    if (!s_diagnosticService) {
        s_diagnosticService = new DiagnosticService();
        ServiceHolder::enter(
            QStringLiteral("DiagnosticService"),
            {QStringLiteral("LoggerService"), QStringLiteral("StartupDiagnostics")},
            &DiagnosticService::resetForTests);
    }
    return *s_diagnosticService;
}

void DiagnosticService::resetForTests()
{
    delete s_diagnosticService;
    s_diagnosticService = new DiagnosticService();
}

bool DiagnosticService::isReporting() const
{
    return m_timer && m_timer->isActive();
}

QCoro::Task<> DiagnosticService::start()
{
    QPointer<DiagnosticService> self(this);
    try {
        co_await ensureAnonymousId();
    } catch (...) {
        // Nothing changes; the next start tries again.
        co_return;
    }
    if (!self)
        co_return;
    m_userRole.reset();
    m_sessionStart = Clock::now();
    m_appState = QStringLiteral("running");
    // A new period begins with every start.
    delete m_timer;
    m_timer = AppTimer::create(this);
    connect(m_timer, &AppTimer::timeout, this, [this] { detach(sendDiagnostics(), "DIAG"); });
    m_timer->start(reportInterval);
    detach(sendDiagnostics(), "DIAG");
    Console::line("Diagnostic",
                  QStringLiteral("Started (anonymous_id=") + *m_anonymousId + QLatin1Char(')'));
}

void DiagnosticService::setScreen(const QString &name)
{
    m_lastScreen = name;
    addAction(QStringLiteral("screen:") + name);
}

void DiagnosticService::setUser(const QString &role)
{
    m_userRole = role;
}

void DiagnosticService::addAction(const QString &text)
{
    if (m_recentActions.size() >= actionLimit)
        m_recentActions.removeFirst();
    m_recentActions.append(QLatin1Char('[') + StartupDiagnostics::timestamp(Clock::now())
                           + QStringLiteral("] ") + text);
}

QCoro::Task<> DiagnosticService::ensureAnonymousId()
{
    if (m_anonymousId)
        co_return;
    QPointer<DiagnosticService> self(this);
    auto preferences = PlatformRegistry::instance().get<PreferencesStore>();
    std::optional<QString> id =
        co_await preferences->getString(PreferenceKeys::diagnosticAnonymousId);
    if (!id || id->isEmpty()) {
        id = SecureRandom::hex(16);
        co_await preferences->setString(PreferenceKeys::diagnosticAnonymousId, *id);
    }
    if (self)
        m_anonymousId = id;
}

QCoro::Task<nlohmann::ordered_json> DiagnosticService::getBatteryInfo()
{
    for (int attempt = 1; attempt <= 2; ++attempt) {
        try {
            const std::shared_ptr<Battery> reader = PlatformRegistry::instance().get<Battery>();
            // Named, not temporaries: a lambda type may not live in the coroutine's frame.
            std::function<QCoro::Task<int>()> readLevel = [reader] {
                return reader->batteryLevel();
            };
            std::function<QCoro::Task<BatteryState>()> readState = [reader] {
                return reader->batteryState();
            };
            const int level = co_await diagnosticBatteryRead<int>(std::move(readLevel));
            const BatteryState state =
                co_await diagnosticBatteryRead<BatteryState>(std::move(readState));
            if (level >= 0) {
                nlohmann::ordered_json battery;
                battery["level"] = level;
                battery["state"] = diagnosticBatteryStateName(state);
                co_return battery;
            }
        } catch (...) {
            Console::line("Diagnostic", QStringLiteral("Battery attempt %1 failed: ").arg(attempt)
                                            + exceptionText(std::current_exception()));
        }
        if (attempt == 1)
            co_await pauseFor(batteryRetryPause);
    }
    nlohmann::ordered_json battery;
    battery["level"] = -1;
    battery["state"] = "error";
    co_return battery;
}

nlohmann::ordered_json DiagnosticService::getMemoryInfo()
{
    nlohmann::ordered_json memory = nlohmann::ordered_json::object();
    const qint64 pid = QCoreApplication::applicationPid();
    if (pid > 0)
        memory["pid"] = pid;
    return memory;
}

nlohmann::ordered_json DiagnosticService::buildReport(const nlohmann::ordered_json &battery) const
{
    const QDateTime now = Clock::now();
    nlohmann::ordered_json report;
    report["timestamp"] = StartupDiagnostics::timestamp(now).toStdString();
    report["anonymous_id"] = m_anonymousId.value_or(QString()).toStdString();
    report["user_role"] = m_userRole ? nlohmann::ordered_json(m_userRole->toStdString())
                                     : nlohmann::ordered_json(nullptr);
    report["app_state"] = m_appState.toStdString();
    report["last_screen"] = m_lastScreen.toStdString();
    report["session_start"] = StartupDiagnostics::timestamp(m_sessionStart).toStdString();
    report["session_duration_seconds"] = m_sessionStart.secsTo(now);
    report["is_connected"] = m_isConnected;
    report["platform"] = PlatformIdentity::platform;
    report["platform_version"] = PlatformIdentity::osVersionText().toStdString();
    report["locale"] = QLocale::system().name().toStdString();
    report["battery_level"] = battery.value("level", -1);
    report["battery_state"] = battery.value("state", std::string("error"));
    nlohmann::ordered_json errors = nlohmann::ordered_json::array();
    for (const QString &error : m_recentErrors)
        errors.push_back(error.toStdString());
    report["recent_errors"] = errors;
    // The oldest ten of the entries kept.
    nlohmann::ordered_json actions = nlohmann::ordered_json::array();
    for (const QString &action : m_recentActions.mid(0, reportedActions))
        actions.push_back(action.toStdString());
    report["recent_actions"] = actions;
    report["memory_usage"] = getMemoryInfo();
    return report;
}

QCoro::Task<> DiagnosticService::sendDiagnostics()
{
    QPointer<DiagnosticService> self(this);
    try {
        const nlohmann::ordered_json battery = co_await getBatteryInfo();
        if (!self)
            co_return;
        HttpHeaders headers = RequestProfiles::diagnostics().with();
        // Only the status counts: whatever the body, a 200 took the report.
        const JsonExchange::Answer answer = co_await JsonExchange::post(
            *m_client, AppSettings::instance().apiUrl(PlatformIdentity::Endpoint::diagnostics),
            std::move(headers), buildReport(battery), sendTimeout, JsonExchange::Decode::Lenient);
        if (answer.status == 200)
            Console::line("Diagnostic", QStringLiteral("Sent successfully"));
    } catch (...) {
        Console::line("Diagnostic",
                      QStringLiteral("Failed to send: ") + exceptionText(std::current_exception()));
    }
}
