#include "plugins/dbus_property_reader.h"

#include <QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>

#include <stdexcept>

QCoro::Task<QVariant> DBusPropertyReader::get(QDBusConnection bus, QString service, QString path,
                                              QString interface, QString property,
                                              std::chrono::milliseconds limit)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << interface << property;
    QDBusPendingCall pending = bus.asyncCall(call, int(limit.count()));
    const QDBusMessage reply = co_await pending;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        const QString reason =
            reply.errorName().isEmpty()
                ? QStringLiteral("no reply")
                : reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
        throw std::runtime_error((QStringLiteral("D-Bus read of ") + interface + QLatin1Char('.')
                                  + property + QStringLiteral(" failed: ") + reason)
                                     .toStdString());
    }
    co_return reply.arguments().constFirst().value<QDBusVariant>().variant();
}
