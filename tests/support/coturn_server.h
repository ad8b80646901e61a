#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A coturn relay server on 127.0.0.1 for call tests: free ports, time-limited credentials
// checked against a static secret (the REST scheme the backend's credential endpoint follows),
// loopback peers allowed, its log in a file of its own. Stopped by its process id.
class CoturnServer
{
public:
    explicit CoturnServer(QByteArray secret = "kalvoro-test-relay-secret");
    ~CoturnServer();
    CoturnServer(const CoturnServer &) = delete;
    CoturnServer &operator=(const CoturnServer &) = delete;

    // Starts it and waits until it listens; false when it does not.
    bool start();
    // Ends it at once (SIGKILL), as a crashed relay would; waits until it is gone.
    void kill();
    void stop();
    bool isRunning() const;

    QByteArray secret() const { return m_secret; }
    quint16 port() const { return m_port; }
    qint64 pid() const { return m_pid; }
    // "turn:127.0.0.1:PORT?transport=udp" and "stun:127.0.0.1:PORT".
    QString turnUrl() const;
    QString stunUrl() const;
    // Credentials for a user of this relay, in webrtcbin's form with the user and password
    // percent-encoded: "turn://EXPIRY%3Amember:PASSWORD@127.0.0.1:PORT?transport=udp".
    QString turnUriFor(const QString &member, qint64 ttlSeconds = 3600) const;
    // Everything the server logged so far.
    QString log() const;

private:
    QByteArray m_secret;
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    qint64 m_pid = 0;
};
