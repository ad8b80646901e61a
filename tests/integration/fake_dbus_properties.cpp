#include "integration/fake_dbus_properties.h"

#include <QDBusMessage>
#include <QDBusVariant>

FakeDBusProperties::FakeDBusProperties(const QString &serviceName, const QString &busAddress)
    : m_connectionName(QStringLiteral("fake-service-") + serviceName)
    , m_serviceName(serviceName)
{
    QDBusConnection bus =
        busAddress.isEmpty()
            ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName)
            : QDBusConnection::connectToBus(busAddress, m_connectionName);
    m_ok = bus.isConnected() && bus.registerService(serviceName)
           && bus.registerVirtualObject(QStringLiteral("/"), this, QDBusConnection::SubPath);
}

FakeDBusProperties::~FakeDBusProperties()
{
    QDBusConnection bus(m_connectionName);
    bus.unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
    bus.unregisterService(m_serviceName);
    QDBusConnection::disconnectFromBus(m_connectionName);
}

void FakeDBusProperties::set(const QString &path, const QString &interface, const QString &property,
                             const QVariant &value)
{
    m_values.insert(path + QLatin1Char(' ') + interface + QLatin1Char('.') + property, value);
}

QString FakeDBusProperties::introspect(const QString &) const
{
    return {};
}

bool FakeDBusProperties::handleMessage(const QDBusMessage &message,
                                       const QDBusConnection &connection)
{
    if (message.interface() != QLatin1String("org.freedesktop.DBus.Properties")
        || message.member() != QLatin1String("Get") || message.arguments().size() != 2)
        return false;
    ++m_gets;
    if (m_silent)
        return true;
    const QString key = message.path() + QLatin1Char(' ') + message.arguments()[0].toString()
                        + QLatin1Char('.') + message.arguments()[1].toString();
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd()) {
        connection.send(message.createErrorReply(
            QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"), key));
        return true;
    }
    connection.send(message.createReply(QVariant::fromValue(QDBusVariant(*it))));
    return true;
}
