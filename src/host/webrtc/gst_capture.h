#pragma once

#include "gst_cameras.h"

#include "services/platform/media_constraints.h"

#include <QString>

#include <gst/gst.h>

#include <atomic>
#include <memory>

class GstCallPipeline;

// Whether a local track sends what it captures: a disabled track sends silence or black, a
// stopped one too. Read on the streaming thread.
struct GstTrackSwitch
{
    std::atomic<bool> enabled{true};
    std::atomic<bool> stopped{false};
};

// The local capture of a call: the microphone through the voice filters (echo cancellation
// against what is played back, noise suppression, gain control), and the camera, each ending
// in a tee that the peer connection's send branches attach to.
struct GstCapture
{
    // Opens the devices the request names and starts them. Runs on the worker thread. Fails
    // with MediaError: NotFoundError without such a device, NotReadableError when it does not
    // start.
    static std::shared_ptr<GstCapture> open(MediaConstraints request, GstTestCameras test);

    std::shared_ptr<GstCallPipeline> pipeline;
    GstElement *audioTee = nullptr;
    GstElement *videoTee = nullptr;
    GstElement *videoSource = nullptr;
    GstElement *videoSourceCaps = nullptr;
    GstElement *previewSink = nullptr;
    QString microphoneLabel;
    QString cameraLabel;
    QString cameraId;
    std::shared_ptr<GstTrackSwitch> audioSwitch = std::make_shared<GstTrackSwitch>();
    std::shared_ptr<GstTrackSwitch> videoSwitch = std::make_shared<GstTrackSwitch>();

    // Moves the video branch to the next camera. Runs on the worker thread. Fails without
    // another camera, or when the next one cannot be linked or started: the camera that ran
    // before then runs again, and the pipeline stays whole for any number of switches.
    void switchCamera(GstTestCameras test);
};
