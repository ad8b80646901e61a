#include "integration/fake_dbus_properties.h"
#include "plugins/linux_app_version.h"
#include "plugins/linux_battery.h"
#include "plugins/linux_device_information.h"
#include "plugins/linux_network_details.h"
#include "support/run_task.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// The Linux readers against stand-ins for UPower and NetworkManager on the private session bus
// that scripts/with-keyring starts (the real services live on the system bus).
class LinuxDevicePlatformTest : public ::testing::Test
{
protected:
    static constexpr const char *kClient = "device-platform-client";

    void SetUp() override
    {
        ASSERT_TRUE(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QString::fromLatin1(kClient))
                .isConnected());
    }
    void TearDown() override { QDBusConnection::disconnectFromBus(QString::fromLatin1(kClient)); }

    static QString client() { return QString::fromLatin1(kClient); }
};

TEST_F(LinuxDevicePlatformTest, BatteryComesFromUPowersDisplayDevice)
{
    const QString path = QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice");
    const QString device = QStringLiteral("org.freedesktop.UPower.Device");
    FakeDBusProperties upower(QStringLiteral("org.freedesktop.UPower"));
    ASSERT_TRUE(upower.ok());
    LinuxBattery battery(client());

    upower.set(path, device, QStringLiteral("IsPresent"), true);
    upower.set(path, device, QStringLiteral("Percentage"), 57.6);
    const struct
    {
        uint upowerState;
        BatteryState expected;
    } states[] = {{0, BatteryState::unknown},     {1, BatteryState::charging},
                  {2, BatteryState::discharging}, {3, BatteryState::discharging},
                  {4, BatteryState::full},        {5, BatteryState::connectedNotCharging},
                  {6, BatteryState::discharging}};
    for (const auto &row : states) {
        upower.set(path, device, QStringLiteral("State"), row.upowerState);
        EXPECT_EQ(runTask(battery.batteryState()), row.expected) << row.upowerState;
    }
    EXPECT_EQ(runTask(battery.batteryLevel()), 58);

    // A desktop without a battery.
    upower.set(path, device, QStringLiteral("IsPresent"), false);
    EXPECT_EQ(runTask(battery.batteryLevel()), -1);
}

TEST_F(LinuxDevicePlatformTest, WithoutUPowerTheReadsFail)
{
    LinuxBattery battery(client());
    EXPECT_ANY_THROW(runTask(battery.batteryLevel(), 5s));
    EXPECT_ANY_THROW(runTask(battery.batteryState(), 5s));

    // A service that takes the call and never answers fails at the call's time limit.
    FakeDBusProperties hung(QStringLiteral("org.freedesktop.UPower"));
    ASSERT_TRUE(hung.ok());
    hung.setSilent(true);
    EXPECT_ANY_THROW(runTask(battery.batteryState(), LinuxBattery::callLimit + 2s));
    EXPECT_EQ(hung.gets(), 1);
}

TEST_F(LinuxDevicePlatformTest, AUPowerThatIsNotRunningIsNotWaitedFor)
{
    // The bus could start UPower on the first call, but what it starts never comes up: a
    // machine whose battery service is broken. The reads fail at once, not at their limit.
    const QString services =
        qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/dbus-1/services");
    ASSERT_TRUE(QDir().mkpath(services));
    QFile service(services + QStringLiteral("/org.freedesktop.UPower.service"));
    ASSERT_TRUE(service.open(QIODevice::WriteOnly));
    service.write("[D-BUS Service]\nName=org.freedesktop.UPower\nExec=/bin/sleep 8\n");
    service.close();
    QDBusConnection bus(client());
    bus.call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ReloadConfig")));

    LinuxBattery battery(client());
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_ANY_THROW(runTask(battery.batteryLevel(), 10s));
    EXPECT_ANY_THROW(runTask(battery.batteryState(), 10s));
    EXPECT_LT(elapsed.elapsed(), 1000);
    service.remove();
}

TEST_F(LinuxDevicePlatformTest, WifiDetailsComeFromNetworkManagersPrimaryConnection)
{
    const QString nm = QStringLiteral("org.freedesktop.NetworkManager");
    const QString active = QStringLiteral("/org/freedesktop/NetworkManager/ActiveConnection/3");
    const QString device = QStringLiteral("/org/freedesktop/NetworkManager/Devices/2");
    const QString accessPoint = QStringLiteral("/org/freedesktop/NetworkManager/AccessPoint/9");
    FakeDBusProperties manager(nm);
    ASSERT_TRUE(manager.ok());
    manager.set(QStringLiteral("/org/freedesktop/NetworkManager"), nm,
                QStringLiteral("PrimaryConnection"), QVariant::fromValue(QDBusObjectPath(active)));
    manager.set(active, nm + QStringLiteral(".Connection.Active"), QStringLiteral("Type"),
                QStringLiteral("802-11-wireless"));
    manager.set(active, nm + QStringLiteral(".Connection.Active"), QStringLiteral("Devices"),
                QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(device)}));
    manager.set(device, nm + QStringLiteral(".Device.Wireless"),
                QStringLiteral("ActiveAccessPoint"),
                QVariant::fromValue(QDBusObjectPath(accessPoint)));
    manager.set(accessPoint, nm + QStringLiteral(".AccessPoint"), QStringLiteral("Ssid"),
                QByteArray("Vereinsheim WLAN"));
    manager.set(accessPoint, nm + QStringLiteral(".AccessPoint"), QStringLiteral("HwAddress"),
                QStringLiteral("AA:BB:CC:DD:EE:FF"));
    LinuxNetworkDetails details(client());

    EXPECT_EQ(runTask(details.wifiName()),
              std::optional<QString>(QStringLiteral("Vereinsheim WLAN")));
    EXPECT_EQ(runTask(details.wifiBssid()),
              std::optional<QString>(QStringLiteral("AA:BB:CC:DD:EE:FF")));

    // On a cable there is no Wi-Fi network.
    manager.set(active, nm + QStringLiteral(".Connection.Active"), QStringLiteral("Type"),
                QStringLiteral("802-3-ethernet"));
    EXPECT_EQ(runTask(details.wifiName()), std::nullopt);
    // Offline: no primary connection.
    manager.set(QStringLiteral("/org/freedesktop/NetworkManager"), nm,
                QStringLiteral("PrimaryConnection"),
                QVariant::fromValue(QDBusObjectPath(QStringLiteral("/"))));
    EXPECT_EQ(runTask(details.wifiBssid()), std::nullopt);
}

TEST_F(LinuxDevicePlatformTest, WithoutNetworkManagerWifiReadsFailButInterfacesAreListed)
{
    LinuxNetworkDetails details(client());
    EXPECT_ANY_THROW(runTask(details.wifiName(), 5s));

    const QStringList names = runTask(details.interfaceNames());
    EXPECT_FALSE(names.contains(QStringLiteral("lo"))) << "loopback is left out";
}

TEST_F(LinuxDevicePlatformTest, DeviceInformationReadsTheRealSystem)
{
    QTemporaryDir dmi;
    QFile product(dmi.path() + QStringLiteral("/product_name"));
    ASSERT_TRUE(product.open(QIODevice::WriteOnly));
    product.write("ThinkPad T14 Gen 3\n");
    product.close();

    const DeviceInfo info = runTask(LinuxDeviceInformation(dmi.path()).read());
    EXPECT_EQ(info.computerName, QSysInfo::machineHostName());
    EXPECT_EQ(info.systemGuid, QString::fromLatin1(QSysInfo::machineUniqueId()));
    EXPECT_EQ(info.model, QStringLiteral("ThinkPad T14 Gen 3"));
    EXPECT_EQ(info.osRelease, QSysInfo::kernelVersion());

    // Without firmware tables the model falls back to the processor architecture.
    const DeviceInfo bare = runTask(LinuxDeviceInformation(dmi.path() + "/none").read());
    EXPECT_EQ(bare.model, QSysInfo::currentCpuArchitecture());

    const struct
    {
        const char *text;
        int major, minor, patch;
    } versions[] = {{"12", 12, 0, 0},     {"22.04", 22, 4, 0}, {"6.1.2.9", 6, 1, 2},
                    {"unknown", 0, 0, 0}, {"", 0, 0, 0},       {"n/a.3", 0, 3, 0}};
    for (const auto &row : versions) {
        DeviceInfo parsed;
        LinuxDeviceInformation::parseVersion(QString::fromLatin1(row.text), parsed);
        EXPECT_EQ(parsed.majorVersion, row.major) << row.text;
        EXPECT_EQ(parsed.minorVersion, row.minor) << row.text;
        EXPECT_EQ(parsed.patchVersion, row.patch) << row.text;
    }
}

TEST_F(LinuxDevicePlatformTest, TheAppVersionIsTheProjectVersion)
{
    const QString version = runTask(LinuxAppVersion().version());
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d+\.\d+\.\d+$)")).match(version).hasMatch())
        << version.toStdString();
}
