#pragma once

#include "services/platform/camera_permission.h"
#include "support/fake_gate.h"

// A camera permission that answers as the test says, can be held at a gate and can fail.
class FakeCameraPermission : public CameraPermission
{
public:
    QCoro::Task<bool> request() override;

    bool grant = true;
    bool fail = false;
    int requests = 0;
    FakeGate gate;
};
