#pragma once

#include "services/platform/connectivity_kind.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>

// How the machine reaches the backend: the kind of connection, the latency of a probe request
// to the API host and a grade derived from it. The heartbeat and the live chat read it.
class NetworkInfoService
{
public:
    // The probe's connection (lookup, TCP and TLS) and the probe as a whole; a probe that hangs
    // counts as failed once the whole limit has passed.
    static constexpr std::chrono::milliseconds probeConnectionTimeout{5'000};
    static constexpr std::chrono::milliseconds probeLimit{10'000};
    // A successful probe is reused for this long.
    static constexpr std::chrono::seconds latencyMaxAge{300};

    static NetworkInfoService &instance();

    // {"connection_type", "latency_ms", "quality", "timestamp"}: the connection type read anew,
    // the latency probed anew when the last success is missing or too old, its grade and the
    // current local time. Never fails.
    QCoro::Task<nlohmann::ordered_json> getNetworkInfo();
    // The round trip of a HEAD request to the API host, connection set-up included, in
    // milliseconds; -1 when it failed. Never fails.
    QCoro::Task<int> measureLatency();
    // "wifi", "mobile", "ethernet", "vpn", "none" or "unknown". Never fails.
    QCoro::Task<QString> getConnectionType();

    // "offline" below 0, "good" below 100, "medium" up to 300, "poor" above.
    static QString qualityFor(int latencyMs);
    // The first of wifi, mobile, ethernet, vpn and none that the kinds hold; else "unknown".
    static QString connectionTypeFor(const QList<ConnectivityKind> &kinds);

    QString connectionType() const { return m_connectionType; }
    int latency() const { return m_latency; }

    // Test seam: nothing measured yet.
    static void resetForTests();

private:
    NetworkInfoService() = default;

    QString m_connectionType = QStringLiteral("unknown");
    int m_latency = -1;
    std::optional<QDateTime> m_lastLatencyCheck;
};
