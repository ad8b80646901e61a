#pragma once

#include <QByteArray>

// Sets the process's local time zone (TZ) for the life of the object and puts back the one
// before, so tests of local-time display give the same hours on every machine.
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
