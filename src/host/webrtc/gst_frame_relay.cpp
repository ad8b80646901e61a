#include "gst_frame_relay.h"

#include "gst_runtime.h"

#include "services/platform/media_stream_track.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

namespace {

using RelayRef = std::shared_ptr<GstFrameRelay>;

GstFlowReturn frameRelayNewSample(GstAppSink *sink, gpointer data)
{
    const RelayRef &relay = *static_cast<RelayRef *>(data);
    GstSample *sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_OK;
    GstVideoInfo info;
    GstVideoFrame frame;
    if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample))
        && gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ)) {
        const QImage view(static_cast<const uchar *>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
                          GST_VIDEO_FRAME_WIDTH(&frame), GST_VIDEO_FRAME_HEIGHT(&frame),
                          GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), QImage::Format_RGBX8888);
        QImage copy = view.copy();
        gst_video_frame_unmap(&frame);
        relay->push(std::move(copy));
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

struct FirstBuffer
{
    std::function<void()> function;
};

GstPadProbeReturn firstBufferPassed(GstPad *, GstPadProbeInfo *, gpointer data)
{
    GstRuntime::onGui(static_cast<FirstBuffer *>(data)->function);
    return GST_PAD_PROBE_REMOVE;
}

} // namespace

std::shared_ptr<GstFrameRelay> GstFrameRelay::create(MediaStreamTrack *track)
{
    auto relay = std::make_shared<GstFrameRelay>();
    relay->m_target = track;
    return relay;
}

void GstFrameRelay::attach(const std::shared_ptr<GstFrameRelay> &relay, GstElement *appsink)
{
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = frameRelayNewSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(appsink), &callbacks, new RelayRef(relay),
                               [](gpointer data) { delete static_cast<RelayRef *>(data); });
}

void GstFrameRelay::push(QImage frame)
{
    {
        const std::lock_guard lock(m_mutex);
        m_latest = std::move(frame);
        if (m_posted)
            return;
        m_posted = true;
    }
    // The queued call holds the relay until it has run.
    const std::shared_ptr<GstFrameRelay> self = shared_from_this();
    GstRuntime::onGui([self] {
        QImage latest;
        {
            const std::lock_guard lock(self->m_mutex);
            latest = std::exchange(self->m_latest, QImage());
            self->m_posted = false;
        }
        if (self->m_target && !latest.isNull())
            Q_EMIT self->m_target->frameArrived(latest);
    });
}

void gstOnFirstBuffer(GstPad *pad, std::function<void()> function)
{
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, firstBufferPassed,
                      new FirstBuffer{std::move(function)},
                      [](gpointer data) { delete static_cast<FirstBuffer *>(data); });
}
