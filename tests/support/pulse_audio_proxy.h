#pragma once

#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

// A stand-in for a slow sound server in call tests: a socket in front of a private PulseAudio
// server's own that holds each new connection for a set time before it joins it to the server
// (the client's connect has succeeded by then; its first request goes unanswered meanwhile), then
// passes the bytes both ways. It runs on a thread of its own, so a blocked GUI thread cannot
// hold it up. While it runs, PULSE_SERVER points at it in this process; PulseAudioServer's own
// pactl and parec still go straight to the server. It passes bytes only, so the clients behind
// it are told to use no shared memory (whose descriptors travel beside the bytes).
class PulseAudioProxy
{
public:
    // `server` is the server's address ("unix:/path/native").
    PulseAudioProxy(QString server, std::chrono::milliseconds hold);
    ~PulseAudioProxy();
    PulseAudioProxy(const PulseAudioProxy &) = delete;
    PulseAudioProxy &operator=(const PulseAudioProxy &) = delete;

    bool start();
    // Stops the thread, closes every connection and puts PULSE_SERVER back.
    void stop();

    // The hold of the connections accepted from now on.
    void setHold(std::chrono::milliseconds hold) { m_holdMs = hold.count(); }
    // Lets the connections it holds now through to the server at once.
    void release();
    // How many connections it accepted so far.
    int connections() const { return m_connections; }
    QString address() const;

private:
    void run();

    QString m_server;
    std::atomic<qint64> m_holdMs;
    std::atomic<int> m_connections{0};
    std::atomic<int> m_releases{0};
    std::atomic<bool> m_stopping{false};
    QTemporaryDir m_dir;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
    std::optional<QByteArray> m_previousServer;
    std::optional<QByteArray> m_previousConfig;
    bool m_serverSet = false;
};
