#pragma once

#include <QString>
#include <QVariantMap>

// One entry of a peer connection's statistics: its id, its type ("candidate-pair",
// "local-candidate", "inbound-rtp", ...) and its values under the web platform's names
// ("bytesSent", "candidateType", "packetsReceived", ...). Values the engine does not measure
// are absent.
struct StatsReport
{
    QString id;
    QString type;
    QVariantMap values;
};
