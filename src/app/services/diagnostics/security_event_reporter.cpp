#include "services/diagnostics/security_event_reporter.h"
#include "services/core/request_profiles.h"

#include "services/core/app_settings.h"
#include "services/core/device_key_service.h"
#include "services/core/http_client_factory.h"
#include "services/core/logger_service.h"
#include "services/core/platform_identity.h"
#include "services/core/secure_storage.h"
#include "services/core/storage_keys.h"
#include "services/diagnostics/network_details_access.h"
#include "services/net/http_client.h"
#include "services/net/json_exchange.h"
#include "services/net/network_error_classifier.h"
#include "services/net/network_resilience.h"
#include "services/platform/connectivity.h"
#include "services/platform/platform_registry.h"
#include "utils/clock.h"
#include "utils/coro/detach.h"
#include "utils/exception_text.h"
#include "utils/service_holder.h"

#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

#include <stdexcept>

namespace {

const QString kSecurityTag = QStringLiteral("SECURITY");

SecurityEventReporter *s_securityEventReporter = nullptr;

// "wifi", "mobile", "ethernet", "vpn" or "none" by that precedence; nothing when the reader is
// missing, fails or reports none of them.
QCoro::Task<std::optional<QString>> securityEventConnectionType()
{
    try {
        auto reader = PlatformRegistry::instance().find<Connectivity>();
        if (!reader)
            co_return std::nullopt;
        const QList<ConnectivityKind> kinds = co_await reader->checkConnectivity();
        for (ConnectivityKind kind :
             {ConnectivityKind::wifi, ConnectivityKind::mobile, ConnectivityKind::ethernet,
              ConnectivityKind::vpn, ConnectivityKind::none}) {
            if (kinds.contains(kind))
                co_return connectivityKindName(kind);
        }
    } catch (...) {
    }
    co_return std::nullopt;
}

} // namespace

SecurityEventReporter::SecurityEventReporter() = default;
SecurityEventReporter::~SecurityEventReporter() = default;

SecurityEventReporter &SecurityEventReporter::instance()
{
    if (!s_securityEventReporter) {
        s_securityEventReporter = new SecurityEventReporter();
        ServiceHolder::enter(QStringLiteral("SecurityEventReporter"),
                             {QStringLiteral("LoggerService"), QStringLiteral("DeviceKeyService"),
                              QStringLiteral("NetworkResilience")},
                             &SecurityEventReporter::resetForTests);
    }
    return *s_securityEventReporter;
}

void SecurityEventReporter::resetForTests()
{
    delete s_securityEventReporter;
    s_securityEventReporter = new SecurityEventReporter();
}

QList<SecurityEvent> SecurityEventReporter::queue() const
{
    QList<SecurityEvent> events;
    events.reserve(m_queue.size());
    for (const Queued &queued : m_queue)
        events.append(queued.event);
    return events;
}

QString SecurityEventReporter::deviceKey()
{
    return DeviceKeyService::instance().deviceKey().value_or(QString());
}

QCoro::Task<> SecurityEventReporter::start(QString appVersion, QString deviceId,
                                           StartOptions options)
{
    if (m_started) {
        if (options.mitgliedernummer)
            m_mitgliedernummer = options.mitgliedernummer;
        if (options.platform)
            m_platform = options.platform;
        if (options.osVersion)
            m_osVersion = options.osVersion;
        m_appVersion = appVersion;
        co_return;
    }
    m_started = true;
    m_deviceId = deviceId;
    m_mitgliedernummer = options.mitgliedernummer;
    m_appVersion = appVersion;
    m_platform = options.platform;
    m_osVersion = options.osVersion;
    m_httpClient = HttpClientFactory::createPinnedHttpClient(
        HttpClientTimeouts{.connectionTimeout = clientTimeout, .idleTimeout = clientTimeout});

    QPointer<SecurityEventReporter> self(this);
    co_await loadQueue();
    if (!self)
        co_return;
    connect(&NetworkResilience::instance(), &NetworkResilience::events, this,
            &SecurityEventReporter::onCircuitEvent);
    detach(attemptPush(), "SECURITY");
}

void SecurityEventReporter::onCircuitEvent(const CircuitBreakerEvent &event)
{
    if (event.state == CircuitState::open && event.error) {
        detach(recordFromCircuit(event), "SECURITY");
    } else if (event.state == CircuitState::closed) {
        detach(attemptPush(), "SECURITY");
    }
}

QString SecurityEventReporter::hostFromError(const QString &errorText)
{
    static const QRegularExpression named(QStringLiteral("host:\\s*([^\\s,]+)"));
    static const QRegularExpression address(QStringLiteral("https?://([^/\\s]+)"));
    for (const QRegularExpression *pattern : {&named, &address}) {
        const QRegularExpressionMatch match = pattern->match(errorText);
        if (match.hasMatch())
            return match.captured(1);
    }
    // The API host's name, without a development port.
    return QUrl(AppSettings::instance().apiBase()).host();
}

QCoro::Task<> SecurityEventReporter::recordFromCircuit(CircuitBreakerEvent circuitEvent)
{
    QPointer<SecurityEventReporter> self(this);
    const std::optional<QString> connectionType = co_await securityEventConnectionType();
    if (!self)
        co_return;
    WifiDetails details;
    try {
        details = co_await NetworkDetailsAccess::instance().collectIfGranted();
    } catch (...) {
        // Unreadable details are left out of the event.
    }
    if (!self)
        co_return;

    SecurityEvent event;
    const QString errorText = circuitEvent.errorText();
    event.host = hostFromError(errorText);
    event.errorCategory =
        circuitEvent.category.value_or(NetworkErrorClassifier::categorize(circuitEvent.error));
    event.firstSeen = circuitEvent.timestamp.toUTC();
    event.lastSeen = event.firstSeen;
    event.occurrenceCount = 1;
    event.errorMessage = errorText;
    event.networkType = connectionType;
    event.networkSsid = details.ssid;
    event.networkBssid = details.bssid;
    event.networkSsidDenied = details.ssidDenied;
    co_await record(std::move(event));
}

QCoro::Task<> SecurityEventReporter::record(SecurityEvent event)
{
    const QString key = event.coalescingKey();
    const QDateTime oldestToJoin =
        Clock::now().toUTC().addSecs(-std::chrono::seconds(coalescingWindow).count());
    bool joined = false;
    for (Queued &queued : m_queue) {
        if (m_inFlight.contains(queued.serial))
            continue;
        if (queued.event.coalescingKey() == key && queued.event.lastSeen >= oldestToJoin) {
            queued.event.lastSeen = event.lastSeen;
            queued.event.occurrenceCount += event.occurrenceCount;
            joined = true;
            break;
        }
    }
    if (!joined) {
        if (m_queue.size() >= queueLimit)
            m_queue.removeFirst();
        append(std::move(event));
    }
    co_await persistQueue();
}

void SecurityEventReporter::append(SecurityEvent event)
{
    m_queue.append(Queued{m_nextSerial++, std::move(event)});
}

QCoro::Task<> SecurityEventReporter::persistQueue()
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Queued &queued : m_queue)
        list.push_back(queued.event.toJson());
    try {
        co_await secureStorage.write(SecureKeys::securityEventQueue,
                                     QString::fromStdString(list.dump()));
    } catch (...) {
        LoggerService::instance().warning(QStringLiteral("Could not persist security queue: ")
                                              + exceptionText(std::current_exception()),
                                          kSecurityTag);
    }
}

QCoro::Task<> SecurityEventReporter::loadQueue()
{
    QPointer<SecurityEventReporter> self(this);
    try {
        const std::optional<QString> stored =
            co_await secureStorage.read(SecureKeys::securityEventQueue);
        if (!self || !stored || stored->isEmpty())
            co_return;
        const SecurityEvent::StoredQueue read = SecurityEvent::readQueue(*stored);
        for (const SecurityEvent &event : read.events)
            append(event);
        if (!read.unreadable.isEmpty())
            throw std::runtime_error(read.unreadable.toStdString());
    } catch (...) {
        LoggerService::instance().warning(QStringLiteral("Could not load security queue: ")
                                              + exceptionText(std::current_exception()),
                                          kSecurityTag);
    }
}

QCoro::Task<> SecurityEventReporter::attemptPush()
{
    if (m_pushing || m_queue.isEmpty() || deviceKey().isEmpty())
        co_return;
    m_pushing = true;
    QPointer<SecurityEventReporter> self(this);
    while (!m_queue.isEmpty()) {
        QList<SecurityEvent> batch;
        for (const Queued &queued : m_queue.mid(0, batchSize)) {
            m_inFlight.insert(queued.serial);
            batch.append(queued.event);
        }
        const bool sent = co_await pushBatch(std::move(batch));
        if (!self)
            co_return;
        const QSet<quint64> sentSerials = std::exchange(m_inFlight, {});
        if (!sent)
            break;
        // Only the batch's own events leave: others may have joined the queue meanwhile.
        m_queue.removeIf([&](const Queued &queued) { return sentSerials.contains(queued.serial); });
        co_await persistQueue();
        if (!self)
            co_return;
    }
    m_pushing = false;
}

QCoro::Task<bool> SecurityEventReporter::pushBatch(QList<SecurityEvent> batch)
{
    const QString version = m_appVersion.value_or(QStringLiteral("unknown"));
    const QString userAgent =
        QString::fromLatin1(PlatformIdentity::securityEventsUserAgentPrefix) + version;
    nlohmann::ordered_json body;
    body["device_id"] =
        (m_deviceId && !m_deviceId->isEmpty() ? *m_deviceId : QStringLiteral("unknown"))
            .toStdString();
    if (m_mitgliedernummer)
        body["mitgliedernummer"] = m_mitgliedernummer->toStdString();
    if (m_platform)
        body["platform"] = m_platform->toStdString();
    if (m_osVersion)
        body["os_version"] = m_osVersion->toStdString();
    if (m_appVersion)
        body["app_version"] = m_appVersion->toStdString();
    body["user_agent"] = userAgent.toStdString();
    body["events"] = nlohmann::ordered_json::array();
    for (const SecurityEvent &event : batch)
        body["events"].push_back(event.toJson());

    LoggerService &logger = LoggerService::instance();
    try {
        const QString key = deviceKey();
        if (key.isEmpty())
            throw std::runtime_error("no device key");
        HttpHeaders headers =
            RequestProfiles::securityEvents(version).with({{"X-Device-Key", key.toUtf8()}});
        // Only the status counts: whatever the body, a 200 took the batch.
        const JsonExchange::Answer answer = co_await JsonExchange::post(
            *m_httpClient,
            AppSettings::instance().apiUrl(PlatformIdentity::Endpoint::securityEvents),
            std::move(headers), std::move(body), uploadTimeout, JsonExchange::Decode::Lenient);
        if (answer.status == 200) {
            logger.info(QStringLiteral("Pushed %1 TLS failure events").arg(batch.size()),
                        kSecurityTag);
            co_return true;
        }
        logger.warning(QStringLiteral("TLS failure push failed: HTTP %1").arg(answer.status),
                       kSecurityTag);
    } catch (...) {
        logger.debug(QStringLiteral("TLS failure push deferred: ")
                         + exceptionText(std::current_exception()),
                     kSecurityTag);
    }
    co_return false;
}
