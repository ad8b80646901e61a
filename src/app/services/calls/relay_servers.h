#pragma once

#include "services/platform/peer_connection_configuration.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>

// The relay (TURN) servers of calls, with their short-lived credentials from the backend (read
// by RelayServersAnswer). A good answer is kept in memory for 90% of the credentials' lifetime
// (all of it when that is 60 s or less) and never written anywhere; a failure is never kept, so
// the next call asks again. The credentials go when the member signs out or another member signs
// in. Its console lines ("[VoiceCall] ...") name counts and statuses, never the credentials.
class RelayServers
{
public:
    // The whole credential request, and its connection time-out.
    static constexpr std::chrono::milliseconds requestLimit{10'000};

    // The ICE servers for the next call: the kept ones while fresh, else fetched. An empty
    // list when there is no access token or the fetch fails in any way; never throws.
    static QCoro::Task<QList<IceServer>> getIceServers();

    // Forgets the kept configuration.
    static void clearCache();
    static bool hasCachedConfiguration();
};
