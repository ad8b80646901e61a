#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

class ApiService;
class AppTimer;

// Tells the server once a minute, while a member's dashboard is open, that the member is
// online and over which kind of network, with the measured latency and its grade. Failures are
// logged; the next tick tries again.
class HeartbeatService
{
public:
    static constexpr std::chrono::milliseconds interval{60'000};
    // The longest wait for the server's answer; after it the heartbeat counts as failed and
    // the next tick may send again.
    static constexpr std::chrono::milliseconds answerLimit{30'000};

    // The one instance, with the REST client that carries the heartbeats set anew.
    static HeartbeatService &instance(ApiService &api);

    // Sends one heartbeat at once (not awaited) and then one every minute. A start while
    // running replaces the timer.
    void start(const QString &mitgliedernummer);
    // Ends the timer and forgets the member; a heartbeat under way finishes.
    void stop();

    bool isRunning() const { return m_running; }
    bool isSending() const { return m_sending; }

    // Test seam: a stopped service.
    static void resetForTests();

private:
    HeartbeatService();
    QCoro::Task<> sendHeartbeat();

    // Made by every start, on the app's timers (tests drive them with ManualTimers).
    AppTimer *m_timer = nullptr;
    std::optional<QString> m_mitgliedernummer;
    ApiService *m_api = nullptr;
    bool m_running = false;
    bool m_sending = false;
};
