#pragma once

#include "services/diagnostics/security_event.h"
#include "services/net/circuit_breaker_event.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class HttpClient;

// Records every opening of the circuit breaker as a security event (which host failed, how, when,
// on which network), folds repeats of the same failure together, keeps the queue in the secure
// store across restarts and uploads it in batches once the backend can be reached: at the first
// start and whenever the breaker closes again.
class SecurityEventReporter : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype queueLimit = 200;
    static constexpr qsizetype batchSize = 50;
    // A repeat of a failure within this time after its last occurrence counts into its event.
    static constexpr std::chrono::seconds coalescingWindow{300};
    static constexpr std::chrono::milliseconds uploadTimeout{15'000};
    static constexpr std::chrono::milliseconds clientTimeout{10'000};

    struct StartOptions
    {
        std::optional<QString> mitgliedernummer;
        std::optional<QString> platform;
        std::optional<QString> osVersion;
    };

    static SecurityEventReporter &instance();

    // The first call takes the identity sent with each batch, makes the reporter's own pinned
    // client, loads the stored queue, listens to the breaker and tries an upload (not awaited).
    // Later calls only update the member number, platform, OS version (where given) and the app
    // version; the device id stays that of the first call.
    QCoro::Task<> start(QString appVersion, QString deviceId, StartOptions options = {});
    // Adds the event (or folds it into a queued one) and stores the queue.
    QCoro::Task<> record(SecurityEvent event);

    // The queued events, oldest first.
    QList<SecurityEvent> queue() const;
    bool isStarted() const { return m_started; }
    bool isPushing() const { return m_pushing; }

    // The host named in an error's text: "host: name", else the first web address, else the API
    // host.
    static QString hostFromError(const QString &errorText);

    // Replaces the instance with a fresh, unstarted one; for tests only.
    static void resetForTests();

private:
    struct Queued
    {
        quint64 serial; // identifies the event while a batch holding it is out
        SecurityEvent event;
    };

    SecurityEventReporter();
    ~SecurityEventReporter() override;

    void onCircuitEvent(const CircuitBreakerEvent &event);
    QCoro::Task<> recordFromCircuit(CircuitBreakerEvent event);
    QCoro::Task<> attemptPush();
    QCoro::Task<bool> pushBatch(QList<SecurityEvent> batch);
    QCoro::Task<> persistQueue();
    QCoro::Task<> loadQueue();
    void append(SecurityEvent event);
    // The key of the device registration, read at each upload; empty while there is none.
    static QString deviceKey();

    QList<Queued> m_queue;
    // The events of the batch being uploaded: a repeat is not folded into them, or it would leave
    // the queue with them without having been sent.
    QSet<quint64> m_inFlight;
    quint64 m_nextSerial = 0;
    std::optional<QString> m_mitgliedernummer;
    std::optional<QString> m_appVersion;
    std::optional<QString> m_platform;
    std::optional<QString> m_osVersion;
    std::optional<QString> m_deviceId;
    bool m_pushing = false;
    bool m_started = false;
    std::unique_ptr<HttpClient> m_httpClient;
};
