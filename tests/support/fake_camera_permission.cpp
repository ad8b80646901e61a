#include "support/fake_camera_permission.h"

#include <stdexcept>

QCoro::Task<bool> FakeCameraPermission::request()
{
    ++requests;
    co_await gate.pass();
    if (fail)
        throw std::runtime_error("camera permission request failed");
    co_return grant;
}
