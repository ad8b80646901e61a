#pragma once

#include <QDate>
#include <QDateTime>

#include <functional>

// The one source of the local date and time. Greetings, reminders, seasonal decorations and
// daily checks read it here instead of QDateTime::currentDateTime(), so tests and the page
// gallery can pin the hour or the day.
class Clock
{
public:
    using Source = std::function<QDateTime()>;

    // The local date and time now (or the pinned value).
    static QDateTime now();
    static QDate today() { return now().date(); }
    static int hour() { return now().time().hour(); }
    // The same moment in UTC. Reading the local time asks the C library for the zone, which
    // looks at the zone file again each time; stamps taken often (every log line) take this
    // and turn local only when they are shown.
    static QDateTime nowUtc();

    // Pins the clock to one moment until reset().
    static void setFixed(const QDateTime &moment);
    // Lets a test drive time itself (for example a moment that it advances).
    static void setSource(Source source);
    // Back to the system clock.
    static void reset();
    static bool isOverridden();
};
