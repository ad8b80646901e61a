#pragma once

#include "services/session/ticket_notification_answer.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

// Asks the backend once a minute, while a member's dashboard is open, for new notifications
// about the member's support tickets. Each one becomes a desktop notice (ids 1000-1999, one per
// ticket, posted straight to the notifications facility) and the number of new ones is
// published on `notificationStream`. Failures end the poll with a console line; the next tick
// tries again.
class AppTimer;

class TicketNotificationService : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds pollInterval{60'000};
    // The whole request, answer included.
    static constexpr std::chrono::milliseconds requestLimit{10'000};

    static TicketNotificationService &instance();

    // Remembers the member (also in the preferences), polls once and then every minute.
    // Completes after the first poll. Ignored while running, also for another member.
    QCoro::Task<> start(QString mitgliedernummer);
    // Ends the polling; a poll under way finishes.
    void stop();

    bool isRunning() const { return m_running; }
    std::optional<QString> mitgliedernummer() const { return m_mitgliedernummer; }

    // Test seam: a stopped service.
    static void resetForTests();

Q_SIGNALS:
    // One event per poll that found new notifications, carrying their number.
    void notificationStream(int count);

private:
    TicketNotificationService();

    QCoro::Task<> pollNotifications();
    QCoro::Task<> poll();
    QCoro::Task<> showLocalNotification(TicketNotificationAnswer::Notice notice);

    // Made by every start, on the app's timers (tests drive them with ManualTimers).
    AppTimer *m_pollTimer = nullptr;
    bool m_running = false;
    std::optional<QString> m_mitgliedernummer;
    // A poll's request is out; a tick meanwhile is skipped rather than run beside it.
    bool m_polling = false;
    // Raised by every start and stop, so a start that a stop overtook starts no timer.
    quint64 m_generation = 0;
};
