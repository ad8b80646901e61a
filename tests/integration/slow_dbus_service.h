#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QString>

#include <chrono>

// Stands in for a service that is slow to answer (a busy key store, a notification server or a
// system daemon that takes its time): takes the name on a bus and answers every call to any
// object below "/" with an error, but only after the delay. A caller that waits for the answer
// synchronously is stuck for the whole delay; one that awaits it is not.
class SlowDBusService : public QDBusVirtualObject
{
public:
    SlowDBusService(const QString &busAddress, const QString &serviceName,
                    std::chrono::milliseconds delay);
    ~SlowDBusService() override;

    bool ok() const { return m_ok; }
    const QString &name() const { return m_serviceName; }
    // Calls received so far.
    int calls() const { return m_calls; }

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    QString m_connectionName;
    QString m_serviceName;
    std::chrono::milliseconds m_delay;
    int m_calls = 0;
    bool m_ok = false;
};
