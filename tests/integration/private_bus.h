#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A D-Bus daemon of the test's own (session configuration, socket in a temporary folder), for
// handing a program under test a session or system bus whose services the test controls. Stopped
// by its own process id when the object goes.
class PrivateBus
{
public:
    PrivateBus();
    ~PrivateBus();

    // Empty when the daemon did not start.
    QString address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};
