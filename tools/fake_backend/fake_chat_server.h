#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QTcpSocket;
class QWebSocket;

// The chat and signalling socket at "/wss/" of the fake backend, scripted by the test: it
// records every text frame per connection, answers "auth" as the test says, sends any frame to
// one connection or to all, closes connections cleanly or drops them, and can fall silent.
// Connections are numbered from 1 in the order they opened.
class FakeChatServer : public QObject
{
    Q_OBJECT
public:
    // How the server answers an "auth" frame.
    enum class AuthReply {
        Success,          // {"type":"auth_success"}
        Error,            // {"type":"auth_error","error":<text>}
        ErrorWithoutText, // {"type":"auth_error"}
        Never,            // nothing
    };

    struct AuthScript
    {
        AuthReply reply = AuthReply::Success;
        QString errorText = QStringLiteral("Invalid token");
        int delayMs = 0; // wait (real time) before answering
    };

    explicit FakeChatServer(QObject *parent = nullptr);
    ~FakeChatServer() override;

    // The standing answer to "auth" (success when never set).
    void setAuthReply(AuthReply reply, const QString &errorText = QStringLiteral("Invalid token"),
                      int delayMs = 0);
    // One-shot answers, used in order before the standing one.
    void enqueueAuthReply(AuthReply reply,
                          const QString &errorText = QStringLiteral("Invalid token"),
                          int delayMs = 0);

    // Connections opened so far, and those open now.
    int connectionCount() const { return int(m_connections.size()); }
    int openConnectionCount() const;
    QList<int> openConnections() const;
    bool isOpen(int connection) const;

    // The text frames a connection received, in order.
    QStringList frames(int connection) const;
    // The frames of every connection, in arrival order.
    QStringList allFrames() const { return m_allFrames; }
    // The "type" of each frame a connection received, in order.
    QStringList frameTypes(int connection) const;
    // A frame's "type", or "?" when it has none.
    static QString typeOf(const QString &frame);
    // What happened, in order: "open N", "frame N TYPE", "closed N".
    QStringList events() const { return m_events; }
    void clearRecords();

    // Sends one text frame to a connection (ignored when it is not open) or to every open one.
    void send(int connection, const QString &frame);
    void sendToAll(const QString &frame);
    // Writes bytes into a connection below the WebSocket framing, for frames no well-behaved
    // server sends (a broken header, a reserved opcode).
    void sendRaw(int connection, const QByteArray &bytes);
    // Ends a connection with a close frame (code 1000).
    void close(int connection);
    void closeAll();
    // Breaks a connection off without a close frame, as a lost network does.
    void drop(int connection);
    void dropAll();

    // A silent server answers nothing from now on, not even the pongs to the client's pings,
    // and records nothing: open connections stop reading for good, and new ones (while silent)
    // never start. Turning it off again helps only connections opened afterwards.
    void setSilent(bool silent);
    bool isSilent() const { return m_silent; }
    // A refusing server breaks every new connection off right after its upgrade (a server that
    // is down for a while); the connections count as opened and closed.
    void setRefusing(bool refusing) { m_refusing = refusing; }

    // Takes a socket that the HTTP server upgraded; `transport` is the connection it came on.
    void accept(QWebSocket *socket, QTcpSocket *transport);

Q_SIGNALS:
    void connectionOpened(int connection);
    void frameReceived(int connection, const QString &text);
    void connectionClosed(int connection);

private:
    struct Connection
    {
        QPointer<QWebSocket> socket;
        QPointer<QTcpSocket> transport;
        QStringList frames;
        bool open = true;
    };

    void onFrame(int connection, const QString &text);
    void answerAuth(int connection);
    void silence(Connection &connection);

    QList<Connection> m_connections; // index = number - 1
    QStringList m_allFrames;
    QStringList m_events;
    AuthScript m_standingAuth;
    QList<AuthScript> m_queuedAuth;
    bool m_silent = false;
    bool m_refusing = false;
};
