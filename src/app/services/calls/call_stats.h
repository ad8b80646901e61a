#pragma once

#include "services/platform/stats_report.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Reading a peer connection's statistics: the log lines of the 3 s statistics timer, and the
// count that tells whether anything still arrives from the other side.
class CallStats
{
public:
    // One line per candidate pair, candidate and RTP stream ("[PAIR] ...", "[CAND] ...",
    // "[OUT-RTP] ...", "[IN-RTP] ..."); a value the engine does not give is written null.
    // Other reports give no line.
    static QStringList lines(const QList<StatsReport> &reports);
    // Everything that has come from the other side so far, media and control reports alike:
    // the packets the transports received where the engine counts them, else the inbound RTP
    // streams' packets plus the control reports that came for either direction. Nothing when
    // no report counts any of it.
    static std::optional<qint64> receivedFromPeer(const QList<StatsReport> &reports);
    // The candidate types at both ends of the pair in use ("relay/relay"): the transport's
    // selected pair, else a nominated one, else the last; empty without a pair. The types are
    // looked up through the pair's candidate ids.
    static QString selectedPairTypes(const QList<StatsReport> &reports);
};
