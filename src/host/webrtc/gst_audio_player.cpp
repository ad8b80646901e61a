#include "gst_audio_player.h"

#include "gst_pending.h"
#include "gst_runtime.h"

#include <QtEndian>

#include <gst/app/gstappsrc.h>

#include <atomic>
#include <stdexcept>

struct GstAudioPlayer::Playback
{
    GstElement *pipeline = nullptr; // the tones' lane only
    QByteArray pcm;
    int rate = 0;
    int channels = 0;
    bool loop = false;
    quint64 pushed = 0; // bytes handed to the pipeline so far (streaming thread)
    // From play until stop, the end of the sound or a failure.
    std::atomic<bool> playing{false};
    // Settled once the sound plays, fails to start, or is stopped before it played.
    GstPending<bool> started;
};

namespace {

using PlaybackRef = std::shared_ptr<GstAudioPlayer::Playback>;

struct WavData
{
    QByteArray pcm;
    int rate = 0;
    int channels = 0;
};

// A 16-bit PCM RIFF/WAVE file's samples and format.
WavData readWav(const QByteArray &data)
{
    if (data.size() < 12 || !data.startsWith("RIFF") || data.mid(8, 4) != "WAVE")
        throw std::runtime_error("not a WAV file");
    WavData wav;
    int bits = 0;
    qsizetype offset = 12;
    while (offset + 8 <= data.size()) {
        const QByteArray id = data.mid(offset, 4);
        const quint32 size = qFromLittleEndian<quint32>(data.constData() + offset + 4);
        const qsizetype body = offset + 8;
        if (body + qsizetype(size) > data.size())
            break;
        if (id == "fmt " && size >= 16) {
            const quint16 format = qFromLittleEndian<quint16>(data.constData() + body);
            wav.channels = qFromLittleEndian<quint16>(data.constData() + body + 2);
            wav.rate = int(qFromLittleEndian<quint32>(data.constData() + body + 4));
            bits = qFromLittleEndian<quint16>(data.constData() + body + 14);
            if (format != 1)
                throw std::runtime_error("the WAV file is not PCM");
        } else if (id == "data") {
            wav.pcm = data.mid(body, size);
        }
        offset = body + size + (size & 1);
    }
    if (bits != 16 || wav.rate <= 0 || wav.channels <= 0 || wav.pcm.isEmpty())
        throw std::runtime_error("the WAV file has no 16-bit PCM samples");
    return wav;
}

void playerNeedData(GstAppSrc *source, guint, gpointer data)
{
    auto &playback = **static_cast<PlaybackRef *>(data);
    if (!playback.loop && playback.pushed > 0) {
        gst_app_src_end_of_stream(source);
        return;
    }
    const quint64 bytesPerSecond = quint64(playback.rate) * quint64(playback.channels) * 2;
    GstBuffer *buffer = gst_buffer_new_memdup(playback.pcm.constData(), gsize(playback.pcm.size()));
    GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(playback.pushed, GST_SECOND, bytesPerSecond);
    GST_BUFFER_DURATION(buffer) =
        gst_util_uint64_scale(quint64(playback.pcm.size()), GST_SECOND, bytesPerSecond);
    playback.pushed += quint64(playback.pcm.size());
    gst_app_src_push_buffer(source, buffer);
}

// On whichever thread posts the message. The start's outcome goes to the GUI thread at once;
// the first outcome counts there, so an error after the sound played is only the end of it.
GstBusSyncReply playerBusMessage(GstBus *, GstMessage *message, gpointer data)
{
    auto &playback = **static_cast<PlaybackRef *>(data);
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_STATE_CHANGED:
        // The pipeline is the only pipeline on its bus; its elements report their own changes.
        if (GST_IS_PIPELINE(GST_MESSAGE_SRC(message))) {
            GstState state = GST_STATE_VOID_PENDING;
            gst_message_parse_state_changed(message, nullptr, &state, nullptr);
            if (state == GST_STATE_PLAYING)
                playback.started.resolve(true);
        }
        break;
    case GST_MESSAGE_EOS:
        playback.playing = false;
        playback.started.resolve(true);
        break;
    case GST_MESSAGE_ERROR: {
        playback.playing = false;
        GError *error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        const QString text = error ? QString::fromUtf8(error->message) : QStringLiteral("unknown");
        if (error)
            g_error_free(error);
        // An output that fails while it starts (a refused stream, no output device, a sound
        // server that went away) only says so here, after the start request was accepted.
        playback.started.reject(QStringLiteral("the sound output did not start: ") + text);
        break;
    }
    default:
        break;
    }
    gst_message_unref(message);
    return GST_BUS_DROP;
}

// Builds the tone's pipeline and starts it; on the tones' lane.
void startPlayback(const PlaybackRef &playback)
{
    if (!GstRuntime::initializeHere())
        throw std::runtime_error("GStreamer did not start");
    GError *error = nullptr;
    GstElement *pipeline = gst_parse_launch(
        "appsrc name=tone format=time ! audioconvert ! audioresample ! pulsesink", &error);
    if (!pipeline) {
        const std::string text = error ? error->message : "unknown error";
        if (error)
            g_error_free(error);
        throw std::runtime_error("no sound output: " + text);
    }
    gst_object_ref_sink(pipeline);
    GstElement *source = gst_bin_get_by_name(GST_BIN(pipeline), "tone");
    GstCaps *caps = gst_caps_new_simple(
        "audio/x-raw", "format", G_TYPE_STRING, "S16LE", "layout", G_TYPE_STRING, "interleaved",
        "rate", G_TYPE_INT, playback->rate, "channels", G_TYPE_INT, playback->channels, nullptr);
    g_object_set(source, "caps", caps, nullptr);
    gst_caps_unref(caps);
    GstAppSrcCallbacks callbacks{};
    callbacks.need_data = playerNeedData;
    gst_app_src_set_callbacks(GST_APP_SRC(source), &callbacks, new PlaybackRef(playback),
                              [](gpointer data) { delete static_cast<PlaybackRef *>(data); });
    gst_object_unref(source);
    GstBus *bus = gst_element_get_bus(pipeline);
    gst_bus_set_sync_handler(bus, playerBusMessage, new PlaybackRef(playback),
                             [](gpointer data) { delete static_cast<PlaybackRef *>(data); });
    gst_object_unref(bus);
    playback->pipeline = pipeline;
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        throw std::runtime_error("the sound output did not start");
}

// Stops and frees the tone's pipeline, if it has one, on the tones' lane after what was asked of
// it before.
void stopPipeline(const PlaybackRef &playback)
{
    GstRuntime::tearDownOnTones(
        QStringLiteral("a call tone's pipeline (it may still hold the sound output)"), [playback] {
            GstElement *pipeline = std::exchange(playback->pipeline, nullptr);
            if (!pipeline)
                return;
            gst_element_set_state(pipeline, GST_STATE_NULL);
            GstBus *bus = gst_element_get_bus(pipeline);
            gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
            gst_object_unref(bus);
            gst_object_unref(pipeline);
        });
}

QCoro::Task<> untilStarted(GstPending<bool> started)
{
    auto waiter = started.waiter();
    co_await waiter;
}

} // namespace

GstAudioPlayer::GstAudioPlayer() = default;

GstAudioPlayer::~GstAudioPlayer()
{
    stop();
}

QCoro::Task<> GstAudioPlayer::play(QByteArray wavData, bool loop)
{
    stop();
    const GstPending<bool> started;
    WavData wav;
    try {
        wav = readWav(wavData);
    } catch (...) {
        started.reject(std::current_exception());
        return untilStarted(started);
    }
    auto playback = std::make_shared<Playback>();
    playback->pcm = wav.pcm;
    playback->rate = wav.rate;
    playback->channels = wav.channels;
    playback->loop = loop;
    playback->playing = true;
    m_playback = playback;
    playback->started = started;
    GstRuntime::onTones([playback, started] {
        // Stopped before its turn came: nothing to start.
        if (!playback->playing) {
            started.resolve(true);
            return;
        }
        try {
            // The task finishes once the pipeline plays, or fails on its error (its bus).
            startPlayback(playback);
        } catch (...) {
            playback->playing = false;
            stopPipeline(playback);
            started.reject(std::current_exception());
        }
    });
    return untilStarted(started);
}

void GstAudioPlayer::stop()
{
    const PlaybackRef playback = std::exchange(m_playback, nullptr);
    if (!playback)
        return;
    playback->playing = false;
    // A tone stopped before it played has nothing to report: what the teardown says is not its
    // failure. (Queued ahead of anything the teardown posts.)
    playback->started.resolve(true);
    stopPipeline(playback);
}

bool GstAudioPlayer::isPlaying() const
{
    return m_playback && m_playback->playing;
}
