#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QString>
#include <QVariant>

#include <chrono>

// Reads one property of a D-Bus object asynchronously, with a time limit on the call, so a
// system service that hangs cannot hold up the app. Fails with std::runtime_error (carrying the
// D-Bus error) when the service is missing, refuses or does not answer in time.
class DBusPropertyReader
{
public:
    static QCoro::Task<QVariant> get(QDBusConnection bus, QString service, QString path,
                                     QString interface, QString property,
                                     std::chrono::milliseconds limit);
};
