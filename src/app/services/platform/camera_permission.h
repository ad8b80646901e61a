#pragma once

#include <QCoroTask>

// The system's permission to use the camera, asked for before a video call starts. Fails
// (throws) when the request itself cannot be made.
class CameraPermission
{
public:
    static constexpr const char *kindName = "camera permission";
    virtual ~CameraPermission() = default;

    // True when the app may use the camera.
    virtual QCoro::Task<bool> request() = 0;
};
