#pragma once

#include "services/platform/stats_report.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Reading a peer connection's statistics: the log lines of the 3 s statistics timer, and the
// packet count that tells whether media still arrives.
class CallStats
{
public:
    // One line per candidate pair, candidate and RTP stream ("[PAIR] ...", "[CAND] ...",
    // "[OUT-RTP] ...", "[IN-RTP] ..."); a value the engine does not give is written null.
    // Other reports give no line.
    static QStringList lines(const QList<StatsReport> &reports);
    // All packets received on the inbound RTP streams, or nothing when no stream says.
    static std::optional<qint64> packetsReceived(const QList<StatsReport> &reports);
    // The candidate types at both ends of the pair in use ("relay/relay"): the transport's
    // selected pair, else a nominated one, else the last; empty without a pair. The types are
    // looked up through the pair's candidate ids.
    static QString selectedPairTypes(const QList<StatsReport> &reports);
};
