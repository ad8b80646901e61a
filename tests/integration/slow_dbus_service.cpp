#include "integration/slow_dbus_service.h"

#include <QDBusMessage>
#include <QTimer>
#include <QUuid>

SlowDBusService::SlowDBusService(const QString &busAddress, const QString &serviceName,
                                 std::chrono::milliseconds delay)
    : m_connectionName(QStringLiteral("slow-service-")
                       + QUuid::createUuid().toString(QUuid::WithoutBraces))
    , m_serviceName(serviceName)
    , m_delay(delay)
{
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress, m_connectionName);
    m_ok = bus.isConnected()
           && bus.registerVirtualObject(QStringLiteral("/"), this, QDBusConnection::SubPath)
           && bus.registerService(serviceName);
}

SlowDBusService::~SlowDBusService()
{
    QDBusConnection bus(m_connectionName);
    bus.unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
    bus.unregisterService(m_serviceName);
    QDBusConnection::disconnectFromBus(m_connectionName);
}

QString SlowDBusService::introspect(const QString &) const
{
    return {};
}

bool SlowDBusService::handleMessage(const QDBusMessage &message, const QDBusConnection &)
{
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    ++m_calls;
    const QDBusMessage answer = message.createErrorReply(
        QStringLiteral("org.freedesktop.DBus.Error.Failed"), QStringLiteral("slow stand-in"));
    QTimer::singleShot(m_delay, [connectionName = m_connectionName, answer] {
        QDBusConnection(connectionName).send(answer);
    });
    return true;
}
