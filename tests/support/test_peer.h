#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>

#include <memory>
#include <optional>

// The other side of a call in tests and benchmarks: runs tests/probe's webrtc_test_peer (a
// bare webrtcbin peer) and speaks its JSON lines. Stopped by its process id.
class TestPeer : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString turnUri; // webrtcbin's form, with credentials
        QString policy = QStringLiteral("relay");
        QString localAddress = QStringLiteral("127.0.0.1");
        bool video = false;
        bool offer = false;
        int tone = 880;
    };

    explicit TestPeer(QString program);
    ~TestPeer() override;

    // Starts the peer and waits (spinning the event loop) until it is ready.
    bool start(const Options &options);
    void stop();
    void send(const QJsonObject &message);

    QList<QJsonObject> received() const { return m_received; }
    // The newest message of that type.
    std::optional<QJsonObject> last(const QString &type) const;
    int count(const QString &type) const;

Q_SIGNALS:
    void message(const QJsonObject &message);

private:
    void readLines();

    QString m_program;
    std::unique_ptr<QProcess> m_process;
    QByteArray m_pending;
    QList<QJsonObject> m_received;
};
