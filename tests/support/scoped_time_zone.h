#pragma once

#include <QByteArray>

// Sets the process's time zone (TZ, "Europe/Berlin", "America/Los_Angeles") for the life of
// the object and puts back the one before, so a test can show that a view does not depend on
// the device's zone.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const QByteArray &zone);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    QByteArray m_previous;
    bool m_hadZone;
};
