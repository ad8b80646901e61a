#include "gst_peer_stats.h"

#include <QHash>
#include <QStringList>

namespace {

// Marks a transport's receiving element as counted.
GQuark countedQuark()
{
    static const GQuark quark = g_quark_from_static_string("kalvoro-received-counted");
    return quark;
}

GstPadProbeReturn countPackets(GstPad *, GstPadProbeInfo *info, gpointer data)
{
    GstPeerConnection::Bridge &bridge = *gstBridgeOf(data);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER_LIST) {
        GstBufferList *list = GST_PAD_PROBE_INFO_BUFFER_LIST(info);
        bridge.packetsReceived += gst_buffer_list_length(list);
        bridge.bytesReceived += qint64(gst_buffer_list_calculate_size(list));
    } else if (GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info)) {
        bridge.packetsReceived += 1;
        bridge.bytesReceived += qint64(gst_buffer_get_size(buffer));
    }
    return GST_PAD_PROBE_OK;
}

QString camelCase(const char *name)
{
    const QStringList parts = QString::fromUtf8(name).split(QLatin1Char('-'));
    QString text = parts.first();
    for (int i = 1; i < parts.size(); ++i) {
        if (!parts.at(i).isEmpty())
            text += parts.at(i).at(0).toUpper() + parts.at(i).mid(1);
    }
    return text;
}

QVariant statsValue(const GValue *value)
{
    switch (G_VALUE_TYPE(value)) {
    case G_TYPE_STRING:
        return QString::fromUtf8(g_value_get_string(value));
    case G_TYPE_BOOLEAN:
        return bool(g_value_get_boolean(value));
    case G_TYPE_INT:
        return g_value_get_int(value);
    case G_TYPE_UINT:
        return g_value_get_uint(value);
    case G_TYPE_INT64:
        return qlonglong(g_value_get_int64(value));
    case G_TYPE_UINT64:
        return qulonglong(g_value_get_uint64(value));
    case G_TYPE_DOUBLE:
        return g_value_get_double(value);
    default:
        return {};
    }
}

// The kind a stream's RTP clock rate tells: video runs at 90 kHz, sound at its sample rate.
QString kindOfClockRate(int rate)
{
    if (rate <= 0)
        return {};
    return rate == 90000 ? QStringLiteral("video") : QStringLiteral("audio");
}

// GStreamer 1.22 names every RTP stream "audio" and gives all of them the codec of whichever
// pad of the bundled transport it read last. Each stream's own kind comes from what belongs to
// its SSRC alone: the caps of the received stream, the encoder's codec of a sent one, the clock
// rate of its RTP source; the remote reports take the kind of the local stream they describe.
void nameKinds(QList<StatsReport> &reports, const QHash<QString, int> &sourceClockRates,
               const GstPeerConnection::Bridge &bridge)
{
    QHash<quint32, QString> sentKinds;
    for (const StatsReport &report : std::as_const(reports)) {
        const QString mime = report.values.value(QStringLiteral("mimeType")).toString();
        if (report.type == QLatin1String("codec")
            && report.values.value(QStringLiteral("codecType")).toString()
                   == QLatin1String("encode")
            && report.values.contains(QStringLiteral("ssrc")) && mime.contains(QLatin1Char('/'))) {
            sentKinds.insert(report.values.value(QStringLiteral("ssrc")).toUInt(),
                             mime.section(QLatin1Char('/'), 0, 0).toLower());
        }
    }
    QHash<QString, QString> kinds;
    for (const StatsReport &report : std::as_const(reports)) {
        const quint32 ssrc = report.values.value(QStringLiteral("ssrc")).toUInt();
        QString kind;
        if (report.type == QLatin1String("inbound-rtp"))
            kind = bridge.receivedKind(ssrc);
        else if (report.type == QLatin1String("outbound-rtp"))
            kind = sentKinds.value(ssrc);
        else
            continue;
        if (kind.isEmpty())
            kind = kindOfClockRate(sourceClockRates.value(report.id));
        kinds.insert(report.id, kind);
    }
    // The RTP session keeps a source of its own for its receiver reports until a stream takes
    // over its SSRC: it sends no media and has no kind, so it is no stream to report.
    reports.removeIf([&](const StatsReport &report) {
        return report.type == QLatin1String("outbound-rtp") && kinds.value(report.id).isEmpty()
               && report.values.value(QStringLiteral("packetsSent")).toLongLong() == 0;
    });
    for (StatsReport &report : reports) {
        if (!report.type.endsWith(QLatin1String("-rtp")))
            continue;
        QString kind = kinds.value(report.id);
        if (report.type.startsWith(QLatin1String("remote-")))
            kind = kinds.value(report.values.value(QStringLiteral("localId")).toString());
        // An unknown kind is left out rather than given wrong.
        if (kind.isEmpty())
            report.values.remove(QStringLiteral("kind"));
        else
            report.values.insert(QStringLiteral("kind"), kind);
    }
}

// GStreamer 1.22 labels the two ends of a pair the wrong way round: the pair's own ids say
// which candidate is whose.
void nameCandidateEnds(QList<StatsReport> &reports)
{
    QStringList localIds;
    QStringList remoteIds;
    for (const StatsReport &report : std::as_const(reports)) {
        if (report.type == QLatin1String("candidate-pair")) {
            localIds << report.values.value(QStringLiteral("localCandidateId")).toString();
            remoteIds << report.values.value(QStringLiteral("remoteCandidateId")).toString();
        }
    }
    for (StatsReport &report : reports) {
        if (!report.type.endsWith(QLatin1String("-candidate")))
            continue;
        if (localIds.contains(report.id))
            report.type = QStringLiteral("local-candidate");
        else if (remoteIds.contains(report.id))
            report.type = QStringLiteral("remote-candidate");
    }
}

} // namespace

namespace GstPeerStats {

void countReceived(GstElement *webrtc, const GstBridgeRef &bridge)
{
    GstIterator *sources = gst_bin_iterate_all_by_element_factory_name(GST_BIN(webrtc), "nicesrc");
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(sources, &item) == GST_ITERATOR_OK) {
        auto *source = GST_ELEMENT(g_value_get_object(&item));
        if (!g_object_get_qdata(G_OBJECT(source), countedQuark())) {
            g_object_set_qdata(G_OBJECT(source), countedQuark(), GINT_TO_POINTER(1));
            GstPad *pad = gst_element_get_static_pad(source, "src");
            if (pad) {
                gst_pad_add_probe(
                    pad,
                    GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                    countPackets, new GstBridgeRef(bridge),
                    [](gpointer data) { delete static_cast<GstBridgeRef *>(data); });
                gst_object_unref(pad);
            }
        }
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(sources);
}

QList<StatsReport> reports(const GstStructure *reply, const GstPeerConnection::Bridge &bridge)
{
    QList<StatsReport> reports;
    QHash<QString, int> sourceClockRates;
    const int count = gst_structure_n_fields(reply);
    for (int i = 0; i < count; ++i) {
        const GValue *value =
            gst_structure_get_value(reply, gst_structure_nth_field_name(reply, i));
        if (!GST_VALUE_HOLDS_STRUCTURE(value))
            continue;
        const GstStructure *entry = gst_value_get_structure(value);
        StatsReport report;
        report.type = QString::fromUtf8(gst_structure_get_name(entry));
        const GstStructure *source = nullptr;
        const int fields = gst_structure_n_fields(entry);
        for (int f = 0; f < fields; ++f) {
            const char *name = gst_structure_nth_field_name(entry, f);
            const GValue *field = gst_structure_get_value(entry, name);
            if (qstrcmp(name, "gst-rtpsource-stats") == 0 && GST_VALUE_HOLDS_STRUCTURE(field))
                source = gst_value_get_structure(field);
            if (qstrcmp(name, "type") == 0)
                continue;
            const QVariant converted = statsValue(field);
            if (!converted.isValid())
                continue;
            if (qstrcmp(name, "id") == 0)
                report.id = converted.toString();
            else
                report.values.insert(camelCase(name), converted);
        }
        // The RTP source's own clock rate, when the source is this stream's (a remote report
        // carries the source that sent the report).
        guint sourceSsrc = 0;
        gint clockRate = 0;
        if (source && gst_structure_get_uint(source, "ssrc", &sourceSsrc)
            && sourceSsrc == report.values.value(QStringLiteral("ssrc")).toUInt()
            && gst_structure_get_int(source, "clock-rate", &clockRate)) {
            sourceClockRates.insert(report.id, clockRate);
        }
        reports.append(report);
    }
    nameKinds(reports, sourceClockRates, bridge);
    nameCandidateEnds(reports);

    // What came from the other side over the transport, whatever it carried.
    auto transport = std::find_if(reports.begin(), reports.end(), [](const StatsReport &report) {
        return report.type == QLatin1String("transport");
    });
    if (transport == reports.end()) {
        reports.append(
            StatsReport{QStringLiteral("transport-received"), QStringLiteral("transport"), {}});
        transport = std::prev(reports.end());
    }
    transport->values.insert(QStringLiteral("packetsReceived"),
                             qlonglong(bridge.packetsReceived.load()));
    transport->values.insert(QStringLiteral("bytesReceived"),
                             qlonglong(bridge.bytesReceived.load()));
    return reports;
}

} // namespace GstPeerStats
