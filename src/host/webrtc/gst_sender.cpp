#include "gst_sender.h"

#include "services/platform/media_stream_track.h"

#include <stdexcept>

GstSender::GstSender(std::shared_ptr<MediaStreamTrack> track)
    : m_track(std::move(track))
{}

GstSender::~GstSender()
{
    if (m_encoder)
        gst_object_unref(m_encoder);
    if (m_rate)
        gst_object_unref(m_rate);
}

QCoro::Task<> GstSender::setParameters(RtpParameters parameters)
{
    for (const RtpEncodingParameters &encoding : parameters.encodings) {
        if (encoding.maxBitrate && *encoding.maxBitrate <= 0)
            throw std::invalid_argument("maxBitrate must be positive");
    }
    m_parameters = std::move(parameters);
    apply();
    co_return;
}

void GstSender::setElements(GstElement *encoder, GstElement *rate)
{
    m_encoder = encoder ? GST_ELEMENT(gst_object_ref(encoder)) : nullptr;
    m_rate = rate ? GST_ELEMENT(gst_object_ref(rate)) : nullptr;
    apply();
}

void GstSender::apply()
{
    if (!m_encoder || m_parameters.encodings.isEmpty())
        return;
    // One encoder per track: the first encoding's limits are the ones it can keep.
    const RtpEncodingParameters &encoding = m_parameters.encodings.first();
    if (encoding.maxBitrate) {
        const char *property =
            g_object_class_find_property(G_OBJECT_GET_CLASS(m_encoder), "target-bitrate")
                ? "target-bitrate"
                : "bitrate";
        g_object_set(m_encoder, property, gint(*encoding.maxBitrate), nullptr);
    }
    if (encoding.maxFramerate && m_rate)
        g_object_set(m_rate, "max-rate", gint(*encoding.maxFramerate), nullptr);
}
