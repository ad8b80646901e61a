#include "gst_call_pipeline.h"

#include "gst_runtime.h"
#include "webrtc_text.h"

#include <QFile>
#include <QLoggingCategory>

#include <atomic>
#include <chrono>
#include <thread>

Q_LOGGING_CATEGORY(gstCallLog, "kalvoro.webrtc")

namespace {

// Errors of the pipeline's elements, for developers; relay addresses lose their credentials.
GstBusSyncReply callPipelineBusMessage(GstBus *, GstMessage *message, gpointer)
{
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError *error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        const QString text = WebRtcText::withoutCredentials(
            QString::fromUtf8(GST_OBJECT_NAME(GST_MESSAGE_SRC(message))) + QStringLiteral(": ")
            + QString::fromUtf8(error ? error->message : "unknown error"));
        if (error)
            g_error_free(error);
        GstRuntime::onGui([text] { qCWarning(gstCallLog) << "call pipeline error:" << text; });
    }
    gst_message_unref(message);
    return GST_BUS_DROP;
}

} // namespace

GstCallPipeline::GstCallPipeline(GstElement *pipeline, GstElement *echoProbe, QString devices,
                                 QString teardownHold)
    : m_pipeline(pipeline)
    , m_echoProbe(echoProbe)
    , m_devices(std::move(devices))
    , m_teardownHold(std::move(teardownHold))
{
    GstBus *bus = gst_element_get_bus(m_pipeline);
    gst_bus_set_sync_handler(bus, callPipelineBusMessage, nullptr, nullptr);
    gst_object_unref(bus);
}

GstCallPipeline::~GstCallPipeline()
{
    GstElement *pipeline = m_pipeline;
    GstElement *probe = m_echoProbe;
    QString what =
        QStringLiteral("call pipeline ") + QString::fromUtf8(GST_OBJECT_NAME(GST_OBJECT(pipeline)));
    what += m_devices.isEmpty()
                ? QStringLiteral(" (no camera or microphone)")
                : QStringLiteral(" (it may still hold ") + m_devices + QLatin1Char(')');
    // Development: while this file exists, the teardown hangs, as a wedged device's would.
    const QString hold = m_teardownHold;
    // Stopping waits for the streaming threads and closes the devices and the ICE agent: on the
    // worker, never here on the GUI thread and never on a streaming thread.
    GstRuntime::tearDownOnWorker(what, [pipeline, probe, hold] {
        while (!hold.isEmpty() && QFile::exists(hold))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gst_element_set_state(pipeline, GST_STATE_NULL);
        GstBus *bus = gst_element_get_bus(pipeline);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        gst_object_unref(pipeline);
        if (probe)
            gst_object_unref(probe);
    });
}

std::shared_ptr<GstCallPipeline> GstCallPipeline::createEmpty(QString teardownHold)
{
    static std::atomic<int> count{0};
    const QByteArray name = "kalvoro-connection-" + QByteArray::number(++count);
    GstElement *pipeline = gst_pipeline_new(name.constData());
    gst_object_ref_sink(pipeline);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    return std::make_shared<GstCallPipeline>(pipeline, nullptr, QString(), std::move(teardownHold));
}

GstElement *GstCallPipeline::takeEchoProbe()
{
    GstElement *probe = m_echoProbe;
    m_echoProbe = nullptr;
    return probe;
}
