#pragma once

#include <QString>

#include <gst/gst.h>

#include <memory>

// The one pipeline of a call: the capture branches of the local stream and, once tracks are
// added, the peer connection's webrtcbin with its send and receive branches. Shared by the
// stream and the connection; when the last of them lets go, the pipeline is stopped and freed
// on the media worker.
class GstCallPipeline
{
public:
    // Takes the pipeline's reference. The echo probe (when there is one) is the canceller's
    // reference signal: the played-back sound goes through it once a remote track arrives.
    // `devices` names the microphone and camera it captures ("" for none), for the log line of a
    // teardown that never finishes. `teardownHold` is the development stand-in for a wedged
    // device (CallEngineOverrides): while that file exists, the teardown hangs.
    GstCallPipeline(GstElement *pipeline, GstElement *echoProbe, QString devices = {},
                    QString teardownHold = {});
    ~GstCallPipeline();
    GstCallPipeline(const GstCallPipeline &) = delete;
    GstCallPipeline &operator=(const GstCallPipeline &) = delete;

    // A new, empty pipeline for a connection without local tracks, already playing.
    static std::shared_ptr<GstCallPipeline> createEmpty(QString teardownHold = {});

    GstElement *pipeline() const { return m_pipeline; }
    // The probe, once: later callers get nullptr.
    GstElement *takeEchoProbe();

private:
    GstElement *m_pipeline;
    GstElement *m_echoProbe;
    QString m_devices;
    QString m_teardownHold;
};
