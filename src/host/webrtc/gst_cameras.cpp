#include "gst_cameras.h"

#include "gst_devices.h"

#include "services/platform/media_error.h"

#include <stdexcept>

namespace {

// The test patterns' pictures, which the pipeline takes as a real camera's.
constexpr const char *patternCaps = "video/x-raw,width=640,height=360,framerate=30/1";
constexpr const char *cameraCaps =
    "video/x-raw,width=[1,1920],height=[1,1080],framerate=[1/1,60/1]";

} // namespace

GstTestCameras GstTestCameras::from(const CallEngineOverrides &development)
{
    return {development.testCameraPatterns, development.unlinkableTestCamera};
}

QList<GstCamera> GstCamera::list(const GstDevices &devices, const GstTestCameras &test)
{
    QList<GstCamera> cameras;
    if (test.patterns) {
        for (int pattern : {1, 2}) {
            GstCamera camera;
            camera.id = QStringLiteral("pattern-%1").arg(pattern);
            camera.label = QStringLiteral("Test pattern %1").arg(pattern);
            camera.pattern = pattern;
            camera.unlinkable = test.unlinkable == pattern;
            cameras << camera;
        }
        return cameras;
    }
    for (GstDevice *device : devices.cameras()) {
        GstCamera camera;
        camera.id = GstDevices::deviceId(device);
        camera.label = GstDevices::label(device);
        camera.device = device;
        cameras << camera;
    }
    return cameras;
}

GstElement *GstCamera::createSource() const
{
    if (pattern == 0) {
        GstElement *source = gst_device_create_element(device, nullptr);
        if (!source)
            throw MediaError(QString::fromLatin1(MediaError::notReadable),
                             QStringLiteral("Could not start video source"));
        return source;
    }
    if (!unlinkable) {
        GstElement *source = gst_element_factory_make("videotestsrc", nullptr);
        if (!source)
            throw std::runtime_error("GStreamer element missing: videotestsrc");
        g_object_set(source, "is-live", TRUE, nullptr);
        // The first moves across the whole picture, so it is sent at a camera's bit-rate.
        if (pattern == 1) {
            gst_util_set_object_arg(G_OBJECT(source), "pattern", "smpte");
            g_object_set(source, "horizontal-speed", 4, nullptr);
        } else {
            gst_util_set_object_arg(G_OBJECT(source), "pattern", "ball");
        }
        return source;
    }
    // Pictures of a size the pipeline does not take: linking it fails.
    GError *error = nullptr;
    GstElement *source = gst_parse_bin_from_description(
        "videotestsrc is-live=true ! capsfilter caps=\"video/x-raw,width=64,height=64\"", TRUE,
        &error);
    if (!source) {
        const std::string text = error ? error->message : "unknown error";
        if (error)
            g_error_free(error);
        throw std::runtime_error("the test pattern cannot be made: " + text);
    }
    return source;
}

const char *GstCamera::sourceCaps() const
{
    return pattern == 0 ? cameraCaps : patternCaps;
}
