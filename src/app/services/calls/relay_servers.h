#pragma once

#include "services/platform/peer_connection_configuration.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>

// The relay (TURN) servers of calls, with their short-lived credentials from the backend. A
// good answer is kept in memory for 90% of the credentials' lifetime (all of it when that is
// 60 s or less) and never written anywhere; a failure is never kept, so the next call asks
// again. The credentials go when the member signs out or another member signs in. Its console
// lines ("[VoiceCall] ...") name counts and statuses, never the credentials.
class RelayServers
{
public:
    // The whole credential request, and its connection time-out.
    static constexpr std::chrono::milliseconds requestLimit{10'000};
    // The credentials' lifetime when the answer gives none.
    static constexpr qint64 defaultTtl = 86'400;

    // The ICE servers for the next call: the kept ones while fresh, else fetched. An empty
    // list when there is no access token or the fetch fails in any way; never throws.
    static QCoro::Task<QList<IceServer>> getIceServers();

    // The entries an answer gives, STUN first, then the relay entry with the credentials; each
    // only when it has an address. Throws std::runtime_error for an answer that is no object,
    // "uris" that are no list or a "ttl" that is no number. An answer without addresses, user
    // name or password gives no entry.
    struct Answer
    {
        QList<IceServer> servers;
        qint64 ttl = defaultTtl;
    };
    static Answer readAnswer(const nlohmann::ordered_json &answer);
    // How long a fetched configuration is reused, for the credentials' lifetime in seconds.
    static qint64 cacheLifetimeSeconds(qint64 ttl);

    // Forgets the kept configuration.
    static void clearCache();
    static bool hasCachedConfiguration();
};
