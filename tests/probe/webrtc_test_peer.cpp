// The other side of a call in tests and benchmarks: a bare webrtcbin peer (not the app's
// plug-in) that sends an 880 Hz tone as Opus (payload type 111) and, with --video, a test
// picture as VP8 (96), and reports what it decodes. It talks JSON lines: signalling and
// commands on standard input, signalling and reports on standard output.
//
// Usage: webrtc_test_peer [--turn URI] [--policy relay|all] [--local-address IP] [--video]
//                         [--offer] [--tone HZ]
//   --turn    a relay in webrtcbin's form, turn://USER:PASS@host:port?transport=udp
//   --offer   make the offer at start (else wait for one)
// Input:  {"type":"offer"|"answer","sdp":...}
//         {"type":"candidate","candidate":...,"sdp_mid":...,"sdp_mline_index":N}
//         {"type":"stats"}  {"type":"quit"}
//         {"type":"mute"}: sends no more media (a held or muted call: control reports go on)
//         {"type":"silence"}: sends nothing at all any more (a dead path: ICE alone stays up)
// Output: {"type":"ready"}, {"type":"offer"|"answer","sdp":...}, {"type":"candidate",...},
//         {"type":"connection","state":...}, {"type":"first-audio","ms":...},
//         {"type":"audio","frequency":HZ,"buffers":N}, {"type":"video","frames":N,...},
//         {"type":"stats","local":TYPE,"remote":TYPE}, {"type":"muted"}, {"type":"silenced"},
//         {"type":"error","message":...}
// "ms" counts from the moment the last offer or answer arrived.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <unistd.h>

namespace {

struct Options
{
    QString turn;
    QString policy = QStringLiteral("relay");
    QString localAddress;
    bool video = false;
    bool offer = false;
    int tone = 880;
};

struct Peer
{
    Options options;
    GstElement *pipeline = nullptr;
    GstElement *webrtc = nullptr;
    std::mutex mutex;
    QList<QPair<QString, QString>> remoteSections; // kind, mid
    QList<QPair<QString, QString>> localSections;
    QElapsedTimer sinceDescription;
    std::atomic<bool> firstAudio{false};
    std::atomic<int> audioBuffers{0};
    std::atomic<int> videoFrames{0};
    std::atomic<int> videoWidth{0};
    std::atomic<int> videoHeight{0};
    std::atomic<double> frequency{0};
    bool linked = false;
};

Peer peer;
std::mutex outputMutex;

void emitLine(const QJsonObject &object)
{
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact);
    const std::lock_guard lock(outputMutex);
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void report(const QString &type, const QJsonObject &fields = {})
{
    QJsonObject object = fields;
    object.insert(QStringLiteral("type"), type);
    emitLine(object);
}

QList<QPair<QString, QString>> sectionsOf(const QString &sdp)
{
    QList<QPair<QString, QString>> sections;
    for (const QString &raw : sdp.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("m=")))
            sections.append({line.mid(2).section(QLatin1Char(' '), 0, 0), QString()});
        else if (line.startsWith(QLatin1String("a=mid:")) && !sections.isEmpty())
            sections.last().second = line.mid(6);
    }
    return sections;
}

int payloadTypeIn(const QString &sdp, int section, const char *codec)
{
    int index = -1;
    for (const QString &raw : sdp.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("m=")))
            ++index;
        if (index == section && line.startsWith(QLatin1String("a=rtpmap:"))
            && line.section(QLatin1Char(' '), 1)
                   .startsWith(QLatin1String(codec), Qt::CaseInsensitive)) {
            return line.mid(9).section(QLatin1Char(' '), 0, 0).toInt();
        }
    }
    return -1;
}

GstElement *sendBranch(bool audio, int payloadType)
{
    const QString description =
        audio ? QStringLiteral("audiotestsrc is-live=true wave=sine freq=%1 volume=0.5 ! "
                               "audioconvert ! audioresample ! opusenc ! rtpopuspay pt=%2 ! "
                               "capsfilter caps=\"application/x-rtp,media=audio,"
                               "encoding-name=OPUS,payload=%2,clock-rate=48000\"")
                    .arg(peer.options.tone)
                    .arg(payloadType)
              : QStringLiteral("videotestsrc is-live=true pattern=smpte ! "
                               "video/x-raw,width=320,height=240,framerate=15/1 ! videoconvert ! "
                               "vp8enc deadline=1 ! rtpvp8pay pt=%1 ! capsfilter caps=\""
                               "application/x-rtp,media=video,encoding-name=VP8,payload=%1,"
                               "clock-rate=90000\"")
                    .arg(payloadType);
    GError *error = nullptr;
    GstElement *bin =
        gst_parse_bin_from_description(description.toUtf8().constData(), TRUE, &error);
    if (!bin) {
        report(QStringLiteral("error"), {{"message", QString::fromUtf8(error->message)}});
        g_error_free(error);
    }
    return bin;
}

void linkSend(bool audio, int payloadType, const QByteArray &padName)
{
    GstElement *bin = sendBranch(audio, payloadType);
    if (!bin)
        return;
    gst_bin_add(GST_BIN(peer.pipeline), bin);
    GstPad *source = gst_element_get_static_pad(bin, "src");
    GstPad *sink = gst_element_request_pad_simple(peer.webrtc, padName.constData());
    if (!sink || gst_pad_link(source, sink) != GST_PAD_LINK_OK)
        report(QStringLiteral("error"),
               {{"message", QStringLiteral("cannot link the send branch")}});
    gst_object_unref(source);
    if (sink)
        gst_object_unref(sink);
    gst_element_sync_state_with_parent(bin);
}

QString descriptionText(const GstStructure *reply, const char *field)
{
    GstWebRTCSessionDescription *description = nullptr;
    gst_structure_get(reply, field, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description, nullptr);
    if (!description)
        return {};
    gchar *text = gst_sdp_message_as_text(description->sdp);
    const QString sdp = QString::fromUtf8(text);
    g_free(text);
    gst_webrtc_session_description_free(description);
    return sdp;
}

void setDescription(const char *signal, const QString &sdpText, GstWebRTCSDPType type)
{
    GstSDPMessage *sdp = nullptr;
    gst_sdp_message_new_from_text(sdpText.toUtf8().constData(), &sdp);
    GstWebRTCSessionDescription *description = gst_webrtc_session_description_new(type, sdp);
    GstPromise *promise = gst_promise_new();
    g_signal_emit_by_name(peer.webrtc, signal, description, promise);
    gst_promise_wait(promise);
    const GstStructure *reply = gst_promise_get_reply(promise);
    if (reply && gst_structure_has_field(reply, "error")) {
        GError *error = nullptr;
        gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr);
        report(QStringLiteral("error"),
               {{"message", QString::fromLatin1(signal) + QStringLiteral(": ")
                                + QString::fromUtf8(error ? error->message : "?")}});
        if (error)
            g_error_free(error);
    }
    gst_promise_unref(promise);
    gst_webrtc_session_description_free(description);
}

// As a browser offers it: every section with a port, none "bundle-only".
QString browserLikeOffer(QString sdp)
{
    sdp.replace(QStringLiteral("m=video 0 "), QStringLiteral("m=video 9 "));
    sdp.replace(QStringLiteral("m=audio 0 "), QStringLiteral("m=audio 9 "));
    sdp.remove(QStringLiteral("a=bundle-only\r\n"));
    return sdp;
}

void makeOffer()
{
    linkSend(true, 111, "sink_%u");
    if (peer.options.video)
        linkSend(false, 96, "sink_%u");
    GstPromise *promise = gst_promise_new();
    g_signal_emit_by_name(peer.webrtc, "create-offer", nullptr, promise);
    gst_promise_wait(promise);
    const QString sdp = descriptionText(gst_promise_get_reply(promise), "offer");
    gst_promise_unref(promise);
    setDescription("set-local-description", sdp, GST_WEBRTC_SDP_TYPE_OFFER);
    {
        const std::lock_guard lock(peer.mutex);
        peer.localSections = sectionsOf(sdp);
    }
    report(QStringLiteral("offer"), {{"sdp", browserLikeOffer(sdp)}});
}

void answerOffer(const QString &offer)
{
    peer.sinceDescription.restart();
    setDescription("set-remote-description", offer, GST_WEBRTC_SDP_TYPE_OFFER);
    const auto sections = sectionsOf(offer);
    {
        const std::lock_guard lock(peer.mutex);
        peer.remoteSections = sections;
    }
    bool audioLinked = false;
    bool videoLinked = false;
    for (int i = 0; i < sections.size(); ++i) {
        if (sections.at(i).first == QLatin1String("audio") && !audioLinked) {
            const int type = payloadTypeIn(offer, i, "OPUS");
            if (type >= 0)
                linkSend(true, type, "sink_" + QByteArray::number(i));
            audioLinked = true;
        } else if (sections.at(i).first == QLatin1String("video") && !videoLinked
                   && peer.options.video) {
            const int type = payloadTypeIn(offer, i, "VP8");
            if (type >= 0)
                linkSend(false, type, "sink_" + QByteArray::number(i));
            videoLinked = true;
        }
    }
    GstPromise *promise = gst_promise_new();
    g_signal_emit_by_name(peer.webrtc, "create-answer", nullptr, promise);
    gst_promise_wait(promise);
    const QString sdp = descriptionText(gst_promise_get_reply(promise), "answer");
    gst_promise_unref(promise);
    setDescription("set-local-description", sdp, GST_WEBRTC_SDP_TYPE_ANSWER);
    {
        const std::lock_guard lock(peer.mutex);
        peer.localSections = sectionsOf(sdp);
    }
    report(QStringLiteral("answer"), {{"sdp", sdp}});
}

void onIceCandidate(GstElement *, guint mline, gchar *candidate, gpointer)
{
    QString mid;
    {
        const std::lock_guard lock(peer.mutex);
        if (int(mline) < peer.localSections.size())
            mid = peer.localSections.at(int(mline)).second;
    }
    report(QStringLiteral("candidate"), {{"candidate", QString::fromUtf8(candidate)},
                                         {"sdp_mid", mid},
                                         {"sdp_mline_index", int(mline)}});
}

void onConnectionState(GstElement *webrtc, GParamSpec *, gpointer)
{
    GstWebRTCPeerConnectionState state;
    g_object_get(webrtc, "connection-state", &state, nullptr);
    const char *names[] = {"new", "connecting", "connected", "disconnected", "failed", "closed"};
    report(QStringLiteral("connection"), {{"state", QString::fromLatin1(names[int(state) % 6])}});
}

GstPadProbeReturn countAudio(GstPad *, GstPadProbeInfo *, gpointer)
{
    if (!peer.firstAudio.exchange(true)) {
        report(QStringLiteral("first-audio"),
               {{"ms", double(peer.sinceDescription.nsecsElapsed()) / 1e6}});
    }
    ++peer.audioBuffers;
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn countVideo(GstPad *pad, GstPadProbeInfo *, gpointer)
{
    if (peer.videoFrames++ == 0) {
        if (GstCaps *caps = gst_pad_get_current_caps(pad)) {
            int width = 0;
            int height = 0;
            gst_structure_get_int(gst_caps_get_structure(caps, 0), "width", &width);
            gst_structure_get_int(gst_caps_get_structure(caps, 0), "height", &height);
            peer.videoWidth = width;
            peer.videoHeight = height;
            gst_caps_unref(caps);
        }
    }
    return GST_PAD_PROBE_OK;
}

void onPadAdded(GstElement *, GstPad *pad, gpointer)
{
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
        return;
    GstCaps *caps = gst_pad_get_current_caps(pad);
    const QString encoding = QString::fromUtf8(
        gst_structure_get_string(gst_caps_get_structure(caps, 0), "encoding-name"));
    gst_caps_unref(caps);
    const bool audio = encoding.compare(QLatin1String("OPUS"), Qt::CaseInsensitive) == 0;
    const bool video = encoding.compare(QLatin1String("VP8"), Qt::CaseInsensitive) == 0;
    const char *description =
        audio   ? "rtpopusdepay ! opusdec name=decoder ! audioconvert ! audioresample ! "
                  "audio/x-raw,format=S16LE,rate=48000,channels=1 ! spectrum bands=2048 "
                  "threshold=-90 interval=500000000 post-messages=true ! fakesink sync=false"
        : video ? "rtpvp8depay ! vp8dec name=decoder ! fakesink sync=false"
                : "fakesink";
    GstElement *bin = gst_parse_bin_from_description(description, TRUE, nullptr);
    gst_bin_add(GST_BIN(peer.pipeline), bin);
    gst_element_sync_state_with_parent(bin);
    if (audio || video) {
        GstElement *decoder = gst_bin_get_by_name(GST_BIN(bin), "decoder");
        GstPad *decoded = gst_element_get_static_pad(decoder, "src");
        gst_pad_add_probe(decoded, GST_PAD_PROBE_TYPE_BUFFER, audio ? countAudio : countVideo,
                          nullptr, nullptr);
        gst_object_unref(decoded);
        gst_object_unref(decoder);
    }
    GstPad *sink = gst_element_get_static_pad(bin, "sink");
    gst_pad_link(pad, sink);
    gst_object_unref(sink);
}

GstBusSyncReply onBusMessage(GstBus *, GstMessage *message, gpointer)
{
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError *error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        report(QStringLiteral("error"), {{"message", QString::fromUtf8(error->message)}});
        g_error_free(error);
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ELEMENT) {
        const GstStructure *structure = gst_message_get_structure(message);
        if (gst_structure_has_name(structure, "spectrum")) {
            const GValue *magnitudes = gst_structure_get_value(structure, "magnitude");
            const guint bands = gst_value_list_get_size(magnitudes);
            guint best = 0;
            float bestLevel = -1000;
            for (guint band = 1; band < bands; ++band) {
                const float level = g_value_get_float(gst_value_list_get_value(magnitudes, band));
                if (level > bestLevel) {
                    bestLevel = level;
                    best = band;
                }
            }
            // 2048 bands over 0..24000 Hz; a band's middle.
            peer.frequency = (double(best) + 0.5) * 24000.0 / double(bands);
        }
    }
    gst_message_unref(message);
    return GST_BUS_DROP;
}

QString candidateTypeOf(const GstStructure *stats, const gchar *id)
{
    const GValue *value = gst_structure_get_value(stats, id);
    if (!value || !GST_VALUE_HOLDS_STRUCTURE(value))
        return QStringLiteral("null");
    const gchar *type = gst_structure_get_string(gst_value_get_structure(value), "candidate-type");
    return QString::fromUtf8(type ? type : "null");
}

void reportStats()
{
    GstPromise *promise = gst_promise_new();
    g_signal_emit_by_name(peer.webrtc, "get-stats", nullptr, promise);
    gst_promise_wait(promise);
    const GstStructure *stats = gst_promise_get_reply(promise);
    QString local = QStringLiteral("null");
    QString remote = QStringLiteral("null");
    const int fields = stats ? gst_structure_n_fields(stats) : 0;
    for (int i = 0; i < fields; ++i) {
        const GValue *value =
            gst_structure_get_value(stats, gst_structure_nth_field_name(stats, i));
        if (!GST_VALUE_HOLDS_STRUCTURE(value))
            continue;
        const GstStructure *entry = gst_value_get_structure(value);
        if (!gst_structure_has_name(entry, "candidate-pair"))
            continue;
        // The pair's ids name the ends; GStreamer 1.22's own labels are swapped.
        local = candidateTypeOf(stats, gst_structure_get_string(entry, "local-candidate-id"));
        remote = candidateTypeOf(stats, gst_structure_get_string(entry, "remote-candidate-id"));
    }
    gst_promise_unref(promise);
    report(QStringLiteral("stats"), {{"local", local}, {"remote", remote}});
}

GstPadProbeReturn dropData(GstPad *, GstPadProbeInfo *, gpointer)
{
    return GST_PAD_PROBE_DROP;
}

// Drops every buffer that passes the pads from now on.
void dropOn(GstIterator *pads)
{
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(pads, &item) == GST_ITERATOR_OK) {
        gst_pad_add_probe(
            GST_PAD(g_value_get_object(&item)),
            GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST), dropData,
            nullptr, nullptr);
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(pads);
}

// The media stops at webrtcbin's send pads; its session goes on reporting what it receives.
void mute()
{
    dropOn(gst_element_iterate_sink_pads(peer.webrtc));
    report(QStringLiteral("muted"));
}

// Everything stops at the transport's sink: media, control reports, all of it.
void silence()
{
    GstIterator *sinks =
        gst_bin_iterate_all_by_element_factory_name(GST_BIN(peer.webrtc), "nicesink");
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(sinks, &item) == GST_ITERATOR_OK) {
        dropOn(gst_element_iterate_sink_pads(GST_ELEMENT(g_value_get_object(&item))));
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(sinks);
    report(QStringLiteral("silenced"));
}

void handleLine(const QByteArray &line)
{
    const QJsonObject message = QJsonDocument::fromJson(line).object();
    const QString type = message.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("offer")) {
        answerOffer(message.value(QStringLiteral("sdp")).toString());
    } else if (type == QLatin1String("answer")) {
        peer.sinceDescription.restart();
        const QString sdp = message.value(QStringLiteral("sdp")).toString();
        setDescription("set-remote-description", sdp, GST_WEBRTC_SDP_TYPE_ANSWER);
        const std::lock_guard lock(peer.mutex);
        peer.remoteSections = sectionsOf(sdp);
    } else if (type == QLatin1String("candidate")) {
        int mline = message.value(QStringLiteral("sdp_mline_index")).toInt();
        const QString mid = message.value(QStringLiteral("sdp_mid")).toString();
        {
            const std::lock_guard lock(peer.mutex);
            for (int i = 0; i < peer.remoteSections.size(); ++i) {
                if (!mid.isEmpty() && peer.remoteSections.at(i).second == mid)
                    mline = i;
            }
        }
        const QByteArray candidate = message.value(QStringLiteral("candidate")).toString().toUtf8();
        g_signal_emit_by_name(peer.webrtc, "add-ice-candidate", guint(mline),
                              candidate.constData());
    } else if (type == QLatin1String("stats")) {
        reportStats();
    } else if (type == QLatin1String("mute")) {
        mute();
    } else if (type == QLatin1String("silence")) {
        silence();
    } else if (type == QLatin1String("quit")) {
        QCoreApplication::quit();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    gst_init(&argc, &argv);
    const QStringList arguments = app.arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--turn") && i + 1 < arguments.size())
            peer.options.turn = arguments.at(++i);
        else if (argument == QLatin1String("--policy") && i + 1 < arguments.size())
            peer.options.policy = arguments.at(++i);
        else if (argument == QLatin1String("--local-address") && i + 1 < arguments.size())
            peer.options.localAddress = arguments.at(++i);
        else if (argument == QLatin1String("--tone") && i + 1 < arguments.size())
            peer.options.tone = arguments.at(++i).toInt();
        else if (argument == QLatin1String("--video"))
            peer.options.video = true;
        else if (argument == QLatin1String("--offer"))
            peer.options.offer = true;
    }

    peer.pipeline = gst_pipeline_new(nullptr);
    peer.webrtc = gst_element_factory_make("webrtcbin", nullptr);
    gst_bin_add(GST_BIN(peer.pipeline), peer.webrtc);
    g_object_set(
        peer.webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, "ice-transport-policy",
        peer.options.policy == QLatin1String("all") ? GST_WEBRTC_ICE_TRANSPORT_POLICY_ALL
                                                    : GST_WEBRTC_ICE_TRANSPORT_POLICY_RELAY,
        nullptr);
    if (!peer.options.turn.isEmpty()) {
        gboolean added = FALSE;
        g_signal_emit_by_name(peer.webrtc, "add-turn-server",
                              peer.options.turn.toUtf8().constData(), &added);
        if (!added)
            report(QStringLiteral("error"), {{"message", QStringLiteral("relay refused")}});
    }
    if (!peer.options.localAddress.isEmpty()) {
        GObject *agent = nullptr;
        g_object_get(peer.webrtc, "ice-agent", &agent, nullptr);
        gboolean added = FALSE;
        g_signal_emit_by_name(agent, "add-local-ip-address",
                              peer.options.localAddress.toUtf8().constData(), &added);
        g_object_unref(agent);
    }
    g_signal_connect(peer.webrtc, "on-ice-candidate", G_CALLBACK(onIceCandidate), nullptr);
    g_signal_connect(peer.webrtc, "notify::connection-state", G_CALLBACK(onConnectionState),
                     nullptr);
    g_signal_connect(peer.webrtc, "pad-added", G_CALLBACK(onPadAdded), nullptr);
    GstBus *bus = gst_element_get_bus(peer.pipeline);
    gst_bus_set_sync_handler(bus, onBusMessage, nullptr, nullptr);
    gst_object_unref(bus);
    gst_element_set_state(peer.pipeline, GST_STATE_PLAYING);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[65536];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, int(got));
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (!line.trimmed().isEmpty())
                handleLine(line);
        }
    });
    QTimer reporter;
    QObject::connect(&reporter, &QTimer::timeout, [] {
        if (peer.audioBuffers > 0) {
            report(QStringLiteral("audio"),
                   {{"frequency", peer.frequency.load()}, {"buffers", peer.audioBuffers.load()}});
        }
        if (peer.videoFrames > 0) {
            report(QStringLiteral("video"), {{"frames", peer.videoFrames.load()},
                                             {"width", peer.videoWidth.load()},
                                             {"height", peer.videoHeight.load()}});
        }
    });
    reporter.start(500);
    report(QStringLiteral("ready"));
    if (peer.options.offer)
        QTimer::singleShot(0, [] { makeOffer(); });
    const int result = app.exec();
    gst_element_set_state(peer.pipeline, GST_STATE_NULL);
    gst_object_unref(peer.pipeline);
    return result;
}
