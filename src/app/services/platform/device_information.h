#pragma once

#include "services/platform/device_info.h"

#include <QCoroTask>

// The platform's reader for the machine's name, ids, model and operating-system version.
class DeviceInformation
{
public:
    static constexpr const char *kindName = "device information";
    virtual ~DeviceInformation() = default;

    // Fails when the platform cannot tell.
    virtual QCoro::Task<DeviceInfo> read() = 0;
};
