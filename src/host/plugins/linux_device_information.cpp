#include "plugins/linux_device_information.h"

#include <QFile>
#include <QSysInfo>

LinuxDeviceInformation::LinuxDeviceInformation(QString dmiDirectory)
    : m_dmiDirectory(std::move(dmiDirectory))
{}

void LinuxDeviceInformation::parseVersion(const QString &text, DeviceInfo &info)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    int *fields[] = {&info.majorVersion, &info.minorVersion, &info.patchVersion};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const int value = i < parts.size() ? parts.at(i).trimmed().toInt(&ok) : 0;
        *fields[i] = ok ? value : 0;
    }
}

QCoro::Task<DeviceInfo> LinuxDeviceInformation::read()
{
    DeviceInfo info;
    info.computerName = QSysInfo::machineHostName();
    info.systemGuid = QString::fromLatin1(QSysInfo::machineUniqueId());
    QFile product(m_dmiDirectory + QStringLiteral("/product_name"));
    if (product.open(QIODevice::ReadOnly))
        info.model = QString::fromUtf8(product.read(256)).trimmed();
    if (info.model.isEmpty())
        info.model = QSysInfo::currentCpuArchitecture();
    info.osRelease = QSysInfo::kernelVersion();
    parseVersion(QSysInfo::productVersion(), info);
    co_return info;
}
