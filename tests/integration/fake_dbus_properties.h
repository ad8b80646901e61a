#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QHash>
#include <QString>
#include <QVariant>

// Stands in for a system service (UPower, NetworkManager) on the private session bus: answers
// org.freedesktop.DBus.Properties.Get for every object below "/" from a table the test fills.
// The service lives on a connection of its own, so calls reach it through the bus daemon as
// they would reach the real one.
class FakeDBusProperties : public QDBusVirtualObject
{
public:
    // Connects (to the session bus, or to the bus at `busAddress`), takes the service name and
    // serves; `ok()` tells whether that worked.
    explicit FakeDBusProperties(const QString &serviceName, const QString &busAddress = {});
    ~FakeDBusProperties() override;

    bool ok() const { return m_ok; }
    void set(const QString &path, const QString &interface, const QString &property,
             const QVariant &value);
    int gets() const { return m_gets; }
    // Takes calls and never answers them, like a hung service.
    void setSilent(bool silent) { m_silent = silent; }

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    QString m_connectionName;
    QString m_serviceName;
    QHash<QString, QVariant> m_values; // path + " " + interface + "." + property
    bool m_ok = false;
    bool m_silent = false;
    int m_gets = 0;
};
