#include "services/calls/call_stats.h"

namespace {

QString statsValue(const StatsReport &report, const char *key)
{
    const QVariant value = report.values.value(QLatin1String(key));
    if (!value.isValid() || value.isNull())
        return QStringLiteral("null");
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return value.toString();
}

// The first key that the report has, for values the engines name differently.
QString statsValueEither(const StatsReport &report, const char *key, const char *fallback)
{
    return report.values.contains(QLatin1String(key)) ? statsValue(report, key)
                                                      : statsValue(report, fallback);
}

const StatsReport *statsById(const QList<StatsReport> &reports, const QString &id)
{
    for (const StatsReport &report : reports) {
        if (report.id == id)
            return &report;
    }
    return nullptr;
}

} // namespace

QStringList CallStats::lines(const QList<StatsReport> &reports)
{
    QStringList lines;
    for (const StatsReport &report : reports) {
        if (report.type == QLatin1String("candidate-pair")) {
            lines << QStringLiteral("[PAIR] state=") + statsValue(report, "state")
                         + QStringLiteral(" nominated=") + statsValue(report, "nominated")
                         + QStringLiteral(" sent=") + statsValue(report, "bytesSent")
                         + QStringLiteral(" recv=") + statsValue(report, "bytesReceived")
                         + QStringLiteral(" L=") + statsValue(report, "localCandidateId")
                         + QStringLiteral(" R=") + statsValue(report, "remoteCandidateId");
        } else if (report.type == QLatin1String("local-candidate")
                   || report.type == QLatin1String("remote-candidate")) {
            lines << QStringLiteral("[CAND] ") + report.type + QLatin1Char(' ')
                         + statsValue(report, "candidateType") + QLatin1Char(' ')
                         + statsValue(report, "protocol") + QLatin1Char(' ')
                         + statsValueEither(report, "ip", "address") + QLatin1Char(':')
                         + statsValue(report, "port");
        } else if (report.type == QLatin1String("outbound-rtp")) {
            lines << QStringLiteral("[OUT-RTP] kind=")
                         + statsValueEither(report, "kind", "mediaType")
                         + QStringLiteral(" bytesSent=") + statsValue(report, "bytesSent")
                         + QStringLiteral(" framesEncoded=") + statsValue(report, "framesEncoded")
                         + QLatin1Char(' ') + statsValue(report, "frameWidth") + QLatin1Char('x')
                         + statsValue(report, "frameHeight");
        } else if (report.type == QLatin1String("inbound-rtp")) {
            lines << QStringLiteral("[IN-RTP] kind=")
                         + statsValueEither(report, "kind", "mediaType")
                         + QStringLiteral(" bytesRecv=") + statsValue(report, "bytesReceived")
                         + QStringLiteral(" framesDecoded=") + statsValue(report, "framesDecoded");
        }
    }
    return lines;
}

std::optional<qint64> CallStats::receivedFromPeer(const QList<StatsReport> &reports)
{
    // A value of that name in the reports of that type, summed; nothing when none has it.
    const auto total = [&reports](const char *type, const char *key) {
        std::optional<qint64> sum;
        for (const StatsReport &report : reports) {
            if (report.type != QLatin1String(type))
                continue;
            const QVariant value = report.values.value(QLatin1String(key));
            if (value.isValid() && !value.isNull())
                sum = sum.value_or(0) + value.toLongLong();
        }
        return sum;
    };
    if (const std::optional<qint64> transported = total("transport", "packetsReceived"))
        return transported;
    std::optional<qint64> received;
    for (const std::optional<qint64> part :
         {total("inbound-rtp", "packetsReceived"), total("remote-outbound-rtp", "reportsSent"),
          total("remote-inbound-rtp", "roundTripTimeMeasurements")}) {
        if (part)
            received = received.value_or(0) + *part;
    }
    return received;
}

QString CallStats::selectedPairTypes(const QList<StatsReport> &reports)
{
    QString pairId;
    for (const StatsReport &report : reports) {
        if (report.type == QLatin1String("transport")
            && report.values.contains(QStringLiteral("selectedCandidatePairId"))) {
            pairId = report.values.value(QStringLiteral("selectedCandidatePairId")).toString();
        }
    }
    const StatsReport *pair = pairId.isEmpty() ? nullptr : statsById(reports, pairId);
    if (!pair) {
        for (const StatsReport &report : reports) {
            if (report.type == QLatin1String("candidate-pair")) {
                pair = &report;
                if (report.values.value(QStringLiteral("nominated")).toBool())
                    break;
            }
        }
    }
    if (!pair)
        return {};
    auto typeOf = [&](const char *key) {
        const StatsReport *candidate =
            statsById(reports, pair->values.value(QLatin1String(key)).toString());
        return candidate ? statsValue(*candidate, "candidateType") : QStringLiteral("null");
    };
    return typeOf("localCandidateId") + QLatin1Char('/') + typeOf("remoteCandidateId");
}
