#pragma once

#include "services/platform/device_information.h"

// Device information the test sets, or a failure.
class FakeDeviceInformation : public DeviceInformation
{
public:
    QCoro::Task<DeviceInfo> read() override;

    DeviceInfo info{QStringLiteral("Vereins-PC"),
                    QStringLiteral("4c4c4544-0042-3510"),
                    QStringLiteral("ThinkPad T14"),
                    QStringLiteral("6.1.0-18-amd64"),
                    12,
                    5,
                    0};
    bool fail = false;
    int reads = 0;
};
