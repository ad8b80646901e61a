#pragma once

#include "services/platform/camera_permission.h"

// Linux grants camera use by device access (the user's groups, the desktop portal for
// sandboxed apps), not by a per-app prompt: the request is granted at once, and a missing or
// busy camera shows when the call captures it.
class LinuxCameraPermission : public CameraPermission
{
public:
    QCoro::Task<bool> request() override;
};
