#include "plugins/linux_camera_permission.h"

QCoro::Task<bool> LinuxCameraPermission::request()
{
    co_return true;
}
