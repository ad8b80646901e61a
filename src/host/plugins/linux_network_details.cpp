#include "plugins/linux_network_details.h"

#include "plugins/dbus_property_reader.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QNetworkInterface>

namespace {
const QString nmService = QStringLiteral("org.freedesktop.NetworkManager");
const QString nmPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString nmInterface = QStringLiteral("org.freedesktop.NetworkManager");
const QString nmActiveInterface =
    QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
const QString nmWirelessInterface =
    QStringLiteral("org.freedesktop.NetworkManager.Device.Wireless");
const QString nmAccessPointInterface = QStringLiteral("org.freedesktop.NetworkManager.AccessPoint");

QString nmObjectPath(const QVariant &value)
{
    return value.value<QDBusObjectPath>().path();
}

bool nmIsNone(const QString &path)
{
    return path.isEmpty() || path == QLatin1String("/");
}
} // namespace

LinuxNetworkDetails::LinuxNetworkDetails(QString connectionName)
    : m_connectionName(std::move(connectionName))
{}

QDBusConnection LinuxNetworkDetails::bus() const
{
    return m_connectionName.isEmpty() ? QDBusConnection::systemBus()
                                      : QDBusConnection(m_connectionName);
}

QCoro::Task<QStringList> LinuxNetworkDetails::interfaceNames()
{
    QStringList names;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        if (interface.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        bool listed = false;
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            const QHostAddress address = entry.ip();
            if (!address.isNull() && !address.isLoopback() && !address.isLinkLocal())
                listed = true;
        }
        if (listed)
            names << interface.name();
    }
    co_return names;
}

QCoro::Task<QVariant> LinuxNetworkDetails::property(QString path, QString interface, QString name)
{
    co_return co_await DBusPropertyReader::get(bus(), nmService, path, interface, name, callLimit);
}

QCoro::Task<std::optional<QString>> LinuxNetworkDetails::activeAccessPoint()
{
    const QString connection =
        nmObjectPath(co_await property(nmPath, nmInterface, QStringLiteral("PrimaryConnection")));
    if (nmIsNone(connection))
        co_return std::nullopt;
    const QString type =
        (co_await property(connection, nmActiveInterface, QStringLiteral("Type"))).toString();
    if (type != QLatin1String("802-11-wireless"))
        co_return std::nullopt;
    const QVariant devicesValue =
        co_await property(connection, nmActiveInterface, QStringLiteral("Devices"));
    const auto devices = qdbus_cast<QList<QDBusObjectPath>>(devicesValue);
    for (const QDBusObjectPath &device : devices) {
        const QString accessPoint = nmObjectPath(co_await property(
            device.path(), nmWirelessInterface, QStringLiteral("ActiveAccessPoint")));
        if (!nmIsNone(accessPoint))
            co_return accessPoint;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> LinuxNetworkDetails::wifiName()
{
    const std::optional<QString> accessPoint = co_await activeAccessPoint();
    if (!accessPoint)
        co_return std::nullopt;
    const QByteArray ssid =
        (co_await property(*accessPoint, nmAccessPointInterface, QStringLiteral("Ssid")))
            .toByteArray();
    co_return QString::fromUtf8(ssid);
}

QCoro::Task<std::optional<QString>> LinuxNetworkDetails::wifiBssid()
{
    const std::optional<QString> accessPoint = co_await activeAccessPoint();
    if (!accessPoint)
        co_return std::nullopt;
    co_return (co_await property(*accessPoint, nmAccessPointInterface, QStringLiteral("HwAddress")))
        .toString();
}
