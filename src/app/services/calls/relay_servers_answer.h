#pragma once

#include "services/platform/peer_connection_configuration.h"

#include <QList>

#include <nlohmann/json.hpp>

// The backend's answer to a relay credentials request, read into the ICE servers of the next
// call: STUN first, then the relay entry with the credentials, each only when it has an
// address. An answer without addresses, user name or password gives no entry.
class RelayServersAnswer
{
public:
    // The credentials' lifetime when the answer gives none.
    static constexpr qint64 defaultTtl = 86'400;

    QList<IceServer> servers;
    qint64 ttl = defaultTtl;

    // Throws std::runtime_error for an answer that is no object, "uris" that are no list or a
    // "ttl" that is no number or lies past 64 bits.
    static RelayServersAnswer read(const nlohmann::ordered_json &answer);
    // How long a fetched configuration is reused, for the credentials' lifetime in seconds: 90%
    // of it, all of it when that is 60 s or less.
    static qint64 cacheLifetimeSeconds(qint64 ttl);
};
