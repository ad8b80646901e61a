#include "gst_capture.h"

#include "gst_call_pipeline.h"
#include "gst_devices.h"

#include "services/platform/media_error.h"

#include <QStringList>

#include <gst/video/video.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace {

GstElement *makeElement(const char *factory, const char *name = nullptr)
{
    GstElement *element = gst_element_factory_make(factory, name);
    if (!element)
        throw std::runtime_error(std::string("GStreamer element missing: ") + factory);
    return element;
}

GstElement *makeCaps(const char *caps)
{
    GstElement *filter = makeElement("capsfilter");
    GstCaps *parsed = gst_caps_from_string(caps);
    g_object_set(filter, "caps", parsed, nullptr);
    gst_caps_unref(parsed);
    return filter;
}

void addAndLink(GstElement *pipeline, std::initializer_list<GstElement *> chain)
{
    GstElement *previous = nullptr;
    for (GstElement *element : chain) {
        gst_bin_add(GST_BIN(pipeline), element);
        if (previous && !gst_element_link(previous, element)) {
            throw std::runtime_error(std::string("cannot link ") + GST_ELEMENT_NAME(previous)
                                     + " to " + GST_ELEMENT_NAME(element));
        }
        previous = element;
    }
}

// A disabled or stopped track sends silence (audio) or black (I420 video) in place of what it
// captures, so the other side keeps its timing.
GstPadProbeReturn blankWhenDisabled(GstPad *pad, GstPadProbeInfo *info, gpointer data)
{
    const auto &trackSwitch = *static_cast<std::shared_ptr<GstTrackSwitch> *>(data);
    if (trackSwitch->enabled && !trackSwitch->stopped)
        return GST_PAD_PROBE_OK;
    GstBuffer *buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    GstCaps *caps = gst_pad_get_current_caps(pad);
    GstVideoInfo video;
    if (caps && gst_video_info_from_caps(&video, caps)) {
        GstVideoFrame frame;
        if (gst_video_frame_map(&frame, &video, buffer, GST_MAP_WRITE)) {
            for (guint plane = 0; plane < GST_VIDEO_FRAME_N_PLANES(&frame); ++plane) {
                const int height = GST_VIDEO_FRAME_COMP_HEIGHT(&frame, plane);
                std::memset(GST_VIDEO_FRAME_PLANE_DATA(&frame, plane), plane == 0 ? 16 : 128,
                            size_t(GST_VIDEO_FRAME_PLANE_STRIDE(&frame, plane)) * size_t(height));
            }
            gst_video_frame_unmap(&frame);
        }
    } else {
        gst_buffer_memset(buffer, 0, 0, gst_buffer_get_size(buffer));
    }
    if (caps)
        gst_caps_unref(caps);
    return GST_PAD_PROBE_OK;
}

void installSwitch(GstElement *tee, const std::shared_ptr<GstTrackSwitch> &trackSwitch)
{
    GstPad *pad = gst_element_get_static_pad(tee, "sink");
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, blankWhenDisabled,
                      new std::shared_ptr<GstTrackSwitch>(trackSwitch), [](gpointer data) {
                          delete static_cast<std::shared_ptr<GstTrackSwitch> *>(data);
                      });
    gst_object_unref(pad);
}

// The first error the pipeline reported, or an empty text.
QString firstError(GstElement *pipeline)
{
    GstBus *bus = gst_element_get_bus(pipeline);
    GstMessage *message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
    gst_object_unref(bus);
    if (!message)
        return {};
    GError *error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    const QString text = QString::fromUtf8(GST_OBJECT_NAME(GST_MESSAGE_SRC(message)))
                         + QStringLiteral(": ")
                         + QString::fromUtf8(error ? error->message : "unknown error");
    if (error)
        g_error_free(error);
    gst_message_unref(message);
    return text;
}

void stopNow(GstElement *pipeline, GstElement *probe)
{
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    if (probe)
        gst_object_unref(probe);
}

std::atomic<int> captureCount{0};

// Puts a source back in front of the capture's caps filter and starts it again.
void relink(GstElement *bin, GstElement *source, GstElement *caps)
{
    gst_bin_add(GST_BIN(bin), source);
    gst_element_link(source, caps);
    gst_element_sync_state_with_parent(source);
}

} // namespace

std::shared_ptr<GstCapture> GstCapture::open(MediaConstraints request, GstTestCameras test)
{
    const GstDevices devices;
    GstDevice *microphone = request.audio ? devices.microphone() : nullptr;
    if (request.audio && !microphone) {
        throw MediaError(QString::fromLatin1(MediaError::notFound),
                         QStringLiteral("Requested device not found (no microphone)"));
    }
    std::optional<GstCamera> camera;
    if (request.video) {
        const QList<GstCamera> cameras = GstCamera::list(devices, test);
        if (cameras.isEmpty()) {
            throw MediaError(QString::fromLatin1(MediaError::notFound),
                             QStringLiteral("Requested device not found (no camera)"));
        }
        camera = cameras.first();
    }

    auto capture = std::make_shared<GstCapture>();
    const int number = ++captureCount;
    const QByteArray name = "kalvoro-call-" + QByteArray::number(number);
    GstElement *pipeline = gst_pipeline_new(name.constData());
    gst_object_ref_sink(pipeline);
    GstElement *probe = nullptr;
    try {
        if (microphone) {
            capture->microphoneLabel = GstDevices::label(microphone);
            GstElement *source = gst_device_create_element(microphone, nullptr);
            if (!source)
                throw MediaError(QString::fromLatin1(MediaError::notReadable),
                                 QStringLiteral("Could not start audio source"));
            const QByteArray probeName = "kalvoro_echo_probe_" + QByteArray::number(number);
            const AudioConstraints &audio = *request.audio;
            if (audio.echoCancellation) {
                probe = makeElement("webrtcechoprobe", probeName.constData());
                gst_object_ref_sink(probe);
            }
            GstElement *filters = makeElement("webrtcdsp");
            g_object_set(filters, "echo-cancel", gboolean(audio.echoCancellation),
                         "noise-suppression", gboolean(audio.noiseSuppression), "gain-control",
                         gboolean(audio.autoGainControl), "probe", probeName.constData(), nullptr);
            capture->audioTee = makeElement("tee");
            g_object_set(capture->audioTee, "allow-not-linked", TRUE, nullptr);
            addAndLink(pipeline, {source, makeElement("queue"), makeElement("audioconvert"),
                                  makeElement("audioresample"),
                                  makeCaps("audio/x-raw,format=S16LE,rate=48000,channels=1,"
                                           "layout=interleaved"),
                                  filters, makeElement("audioconvert"), capture->audioTee});
            installSwitch(capture->audioTee, capture->audioSwitch);
        }
        if (camera) {
            capture->cameraLabel = camera->label;
            capture->cameraId = camera->id;
            capture->videoSource = camera->createSource();
            capture->videoSourceCaps = makeCaps(camera->sourceCaps());
            capture->videoTee = makeElement("tee");
            g_object_set(capture->videoTee, "allow-not-linked", TRUE, nullptr);
            addAndLink(pipeline, {capture->videoSource, capture->videoSourceCaps,
                                  makeElement("videoconvert"), makeElement("videoscale"),
                                  makeCaps("video/x-raw,format=I420"), capture->videoTee});
            installSwitch(capture->videoTee, capture->videoSwitch);

            // The local preview: at most 15 small pictures a second, late ones dropped.
            GstElement *queue = makeElement("queue");
            g_object_set(queue, "leaky", 2, "max-size-buffers", 1u, nullptr);
            GstElement *rate = makeElement("videorate");
            g_object_set(rate, "drop-only", TRUE, "max-rate", 15, nullptr);
            capture->previewSink = makeElement("appsink");
            g_object_set(capture->previewSink, "sync", FALSE, "max-buffers", 1u, "drop", TRUE,
                         nullptr);
            addAndLink(pipeline, {queue, rate, makeElement("videoscale"),
                                  makeCaps("video/x-raw,width=[1,640],pixel-aspect-ratio=1/1"),
                                  makeElement("videoconvert"), makeCaps("video/x-raw,format=RGBx"),
                                  capture->previewSink});
            if (!gst_element_link(capture->videoTee, queue))
                throw std::runtime_error("cannot link the preview");
        }

        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        const GstStateChangeReturn started =
            gst_element_get_state(pipeline, nullptr, nullptr, 5 * GST_SECOND);
        const QString error = firstError(pipeline);
        if (started == GST_STATE_CHANGE_FAILURE || !error.isEmpty()) {
            const bool videoFailed =
                error.contains(QLatin1String("src")) && capture->videoSource
                && error.startsWith(QString::fromUtf8(GST_ELEMENT_NAME(capture->videoSource)));
            throw MediaError(
                QString::fromLatin1(MediaError::notReadable),
                (videoFailed ? QStringLiteral("Could not start video source: ")
                             : QStringLiteral("Could not start source: "))
                    + (error.isEmpty() ? QStringLiteral("the device did not start") : error));
        }
    } catch (...) {
        stopNow(pipeline, probe);
        throw;
    }
    QStringList held;
    if (!capture->microphoneLabel.isEmpty())
        held << QStringLiteral("microphone \"%1\"").arg(capture->microphoneLabel);
    if (!capture->cameraLabel.isEmpty())
        held << QStringLiteral("camera \"%1\"").arg(capture->cameraLabel);
    capture->pipeline = std::make_shared<GstCallPipeline>(
        pipeline, probe, held.join(QStringLiteral(", ")), request.development.teardownHold);
    return capture;
}

void GstCapture::switchCamera(GstTestCameras test)
{
    if (!videoSource)
        throw std::runtime_error("no camera in this stream");
    const GstDevices devices;
    const QList<GstCamera> cameras = GstCamera::list(devices, test);
    int current = -1;
    for (int i = 0; i < cameras.size(); ++i) {
        if (cameras.at(i).id == cameraId)
            current = i;
    }
    if (cameras.size() < 2)
        throw std::runtime_error("no other camera");
    const GstCamera &next = cameras.at((current + 1) % cameras.size());
    GstElement *source = next.createSource();
    gst_object_ref_sink(source);
    GstElement *bin = pipeline->pipeline();
    // The old camera stops first, so nothing streams into the link being changed. It is kept
    // until the new one runs, and runs again when the new one cannot.
    GstElement *previous = GST_ELEMENT(gst_object_ref(videoSource));
    gst_element_set_state(previous, GST_STATE_NULL);
    gst_element_unlink(previous, videoSourceCaps);
    gst_bin_remove(GST_BIN(bin), previous);
    gst_bin_add(GST_BIN(bin), source);
    std::string failure;
    if (!gst_element_link(source, videoSourceCaps)) {
        failure = "the camera \"" + next.label.toStdString() + "\" cannot be linked";
    } else if (!gst_element_sync_state_with_parent(source)
               || gst_element_get_state(source, nullptr, nullptr, 5 * GST_SECOND)
                      == GST_STATE_CHANGE_FAILURE) {
        failure = "the camera \"" + next.label.toStdString() + "\" did not start";
        gst_element_set_state(source, GST_STATE_NULL);
        gst_element_unlink(source, videoSourceCaps);
    }
    if (!failure.empty()) {
        gst_bin_remove(GST_BIN(bin), source);
        gst_object_unref(source);
        relink(bin, previous, videoSourceCaps);
        gst_object_unref(previous);
        throw std::runtime_error(failure);
    }
    gst_object_unref(source);
    gst_object_unref(previous);
    videoSource = source;
    cameraId = next.id;
    cameraLabel = next.label;
}
