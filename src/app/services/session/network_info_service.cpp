#include "services/session/network_info_service.h"
#include "services/core/request_profiles.h"

#include "services/core/app_settings.h"
#include "services/core/http_client_factory.h"
#include "services/core/platform_identity.h"
#include "services/diagnostics/startup_diagnostics.h"
#include "services/net/http_client.h"
#include "services/net/json_exchange.h"
#include "services/platform/connectivity.h"
#include "services/platform/platform_registry.h"
#include "utils/clock.h"
#include "utils/console.h"
#include "utils/exception_text.h"
#include "utils/service_holder.h"

#include <QElapsedTimer>

NetworkInfoService &NetworkInfoService::instance()
{
    static NetworkInfoService service;
    static const bool held = ServiceHolder::enter(QStringLiteral("NetworkInfoService"),
                                                  {QStringLiteral("StartupDiagnostics")},
                                                  &NetworkInfoService::resetForTests);
    Q_UNUSED(held);
    return service;
}

void NetworkInfoService::resetForTests()
{
    NetworkInfoService &service = instance();
    service.m_connectionType = QStringLiteral("unknown");
    service.m_latency = -1;
    service.m_lastLatencyCheck.reset();
}

QString NetworkInfoService::qualityFor(int latencyMs)
{
    if (latencyMs < 0)
        return QStringLiteral("offline");
    if (latencyMs < 100)
        return QStringLiteral("good");
    if (latencyMs <= 300)
        return QStringLiteral("medium");
    return QStringLiteral("poor");
}

QString NetworkInfoService::connectionTypeFor(const QList<ConnectivityKind> &kinds)
{
    for (const ConnectivityKind kind :
         {ConnectivityKind::wifi, ConnectivityKind::mobile, ConnectivityKind::ethernet,
          ConnectivityKind::vpn, ConnectivityKind::none}) {
        if (kinds.contains(kind))
            return connectivityKindName(kind);
    }
    return QStringLiteral("unknown");
}

QCoro::Task<QString> NetworkInfoService::getConnectionType()
{
    QString type = QStringLiteral("unknown");
    try {
        auto connectivity = PlatformRegistry::instance().get<Connectivity>();
        const QList<ConnectivityKind> kinds = co_await connectivity->checkConnectivity();
        type = connectionTypeFor(kinds);
    } catch (...) {
        Console::line(QStringLiteral("[NetworkInfo] Error getting connection type: ")
                      + exceptionText(std::current_exception()));
    }
    m_connectionType = type;
    co_return type;
}

QCoro::Task<int> NetworkInfoService::measureLatency()
{
    QElapsedTimer stopwatch;
    stopwatch.start();
    try {
        // Its own client with the system's trust, outside the breaker: the probe measures the
        // way to the server, not the app's request pipeline.
        HttpClient client(HttpClientFactory::systemSslConfiguration(), HttpClient::Trust::System,
                          HttpClientTimeouts{probeConnectionTimeout, probeConnectionTimeout});
        HttpRequest request;
        request.method = "HEAD";
        request.url = AppSettings::instance().apiUrl(PlatformIdentity::Endpoint::heartbeatProbe);
        request.headers = RequestProfiles::plain().with();
        request.timeout = probeLimit;
        auto response = co_await client.send(std::move(request));
        co_await response->readAll();
        const int elapsed = int(stopwatch.elapsed());
        response.reset();
        client.close();
        m_latency = elapsed;
        m_lastLatencyCheck = Clock::now();
        co_return elapsed;
    } catch (...) {
        Console::line(QStringLiteral("[NetworkInfo] Ping failed: ")
                      + exceptionText(std::current_exception()));
    }
    m_latency = -1;
    co_return -1;
}

QCoro::Task<nlohmann::ordered_json> NetworkInfoService::getNetworkInfo()
{
    co_await getConnectionType();
    // A failed probe is repeated on the next call; a success is reused for a while.
    const bool stale = !m_lastLatencyCheck || m_latency < 0
                       || m_lastLatencyCheck->msecsTo(Clock::now())
                              > std::chrono::milliseconds(latencyMaxAge).count();
    if (stale)
        co_await measureLatency();
    nlohmann::ordered_json info = nlohmann::ordered_json::object();
    info["connection_type"] = m_connectionType.toStdString();
    info["latency_ms"] = m_latency;
    info["quality"] = qualityFor(m_latency).toStdString();
    info["timestamp"] = StartupDiagnostics::timestamp(Clock::now()).toStdString();
    co_return info;
}
