#pragma once

#include "services/platform/device_information.h"

#include <QString>

// Device information on Linux: the host name, the machine id of the installed system, the
// model from the firmware tables (DMI) and the distribution's version.
class LinuxDeviceInformation : public DeviceInformation
{
public:
    // `dmiDirectory` holds product_name; tests point it elsewhere.
    explicit LinuxDeviceInformation(QString dmiDirectory = QStringLiteral("/sys/class/dmi/id"));

    QCoro::Task<DeviceInfo> read() override;

    // "12" → 12.0.0, "22.04" → 22.4.0; parts that are not numbers count as 0.
    static void parseVersion(const QString &text, DeviceInfo &info);

private:
    QString m_dmiDirectory;
};
