#include "support/fake_device_information.h"

#include <stdexcept>

QCoro::Task<DeviceInfo> FakeDeviceInformation::read()
{
    ++reads;
    if (fail)
        throw std::runtime_error("device information unavailable");
    const DeviceInfo answer = info;
    co_return answer;
}
