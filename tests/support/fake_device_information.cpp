#include "support/fake_device_information.h"

#include <stdexcept>

QCoro::Task<DeviceInfo> FakeDeviceInformation::read()
{
    ++reads;
    if (fail)
        throw std::runtime_error("device information unavailable");
    co_return info;
}
