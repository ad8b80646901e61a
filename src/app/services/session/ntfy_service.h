#pragma once

#include "services/net/json_exchange.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class AppTimer;
class HttpClient;
class HttpStreamedResponse;

// The push subscription of a signed-in member: one long-lived request to the push server under
// "/ntfy" of the API host that reads the member's topic as newline-delimited JSON and raises a
// desktop notice for every "message" event. Drops, errors and refusals reconnect after a fixed
// delay, for as long as the service runs. Failures show on the console only.
class NtfyService
{
public:
    // The wait before every reconnect; no back-off, no limit on attempts.
    static constexpr std::chrono::milliseconds reconnectDelay{5000};
    // The token fetch as a whole; the stream is requested afterwards whatever came of it.
    static constexpr std::chrono::milliseconds tokenFetchLimit{15000};
    // A stream (or a stream request waiting for its answer) that delivers nothing for this
    // long is taken for dead. The push server sends keep-alive events well within it.
    static constexpr std::chrono::milliseconds silenceLimit{90000};

    static NtfyService &instance();

    // Subscribes to the member's topic. Returns at once; the token fetch and the connection
    // run in the background. Nothing happens when already running for this member; another
    // member's subscription is stopped first.
    void start(const QString &mitgliedernummer);
    // Ends the stream at once; a pending reconnect never connects, also when `start` follows
    // before it was due. The member number and the push token are kept.
    void stop();

    bool isRunning() const { return m_running; }
    std::optional<QString> mitgliedernummer() const { return m_mitgliedernummer; }
    bool hasPushToken() const { return m_pushToken.has_value(); }

    // "kalvoro_" followed by the member number in lower case.
    static QString topicFor(const QString &mitgliedernummer);
    // The push token of the token endpoint's answer: status 200, "success" and a text
    // "ntfy_token"; anything else gives none (the stream is then requested without one).
    static std::optional<QString> pushTokenOf(const JsonExchange::Answer &answer);

    // Test seam: a stopped service without member number or push token.
    static void resetForTests();

private:
    NtfyService();

    QCoro::Task<> fetchTokenAndConnect();
    QCoro::Task<> connectStream();
    QCoro::Task<> readStream(std::unique_ptr<HttpStreamedResponse> response, quint64 generation);
    // Splits the bytes into lines at LF, CR LF or CR and handles the complete ones. False when
    // the stream broke (a line that is not UTF-8) or was closed meanwhile.
    bool takeBytes(const QByteArray &bytes, quint64 generation);
    bool takeLine(const QByteArray &line);
    QCoro::Task<> raiseNotice(QString title, QString body);
    void scheduleReconnect();
    void reconnect();
    // Drops the current request and its client; work still waiting for them ends without
    // effect.
    void closeStream();
    void onSilence();
    bool isCurrent(quint64 generation) const { return m_running && generation == m_generation; }

    std::optional<QString> m_mitgliedernummer;
    std::optional<QString> m_pushToken;
    bool m_running = false;
    std::unique_ptr<HttpClient> m_streamClient;
    // Raised by every stop and every closed stream: coroutines compare it after each wait.
    quint64 m_generation = 0;
    QByteArray m_partialLine;
    bool m_skipLineFeed = false;
    // Made by every start, on the app's timers (tests drive them with ManualTimers).
    AppTimer *m_reconnectTimer = nullptr;
    AppTimer *m_silenceTimer = nullptr;
};
