/*
 * Keeps one entry per accepted WebSocket connection and plays the server's side of the
 * conversation. accept() wires each socket's signals: text frames go to onFrame(), which records
 * them and passes "auth" frames to answerAuth(), and a disconnect marks the entry closed. Entries
 * are never removed, so a connection's number stays its list index plus one for the server's
 * lifetime. Records are updated before the matching signal is emitted, so a directly connected
 * slot sees the new state.
 */
#include "fake_chat_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

QString FakeChatServer::typeOf(const QString &text)
{
    // Text that does not parse gives a null document, so malformed JSON and top-level arrays both
    // end as "?" below.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return QStringLiteral("?");
    const QJsonValue type = document.object().value(QLatin1String("type"));
    return type.isString() ? type.toString() : QStringLiteral("?");
}

namespace {

// The text as a JSON string literal, quotes included.
QString fakeChatQuoted(const QString &text)
{
    // QJsonDocument takes only an array or object at the top, so the text travels in a one-element
    // array: a"b becomes ["a\"b"], and cutting the first and last byte leaves "a\"b".
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1).chopped(1));
}

} // namespace

FakeChatServer::FakeChatServer(QObject *parent)
    : QObject(parent)
{}

FakeChatServer::~FakeChatServer()
{
    // Runs while the members still exist, because an abort can trigger the disconnected handler
    // from accept(), which writes m_connections and m_events.
    for (const Connection &connection : std::as_const(m_connections)) {
        if (connection.socket)
            connection.socket->abort();
    }
}

void FakeChatServer::setAuthReply(AuthReply reply, const QString &errorText, int delayMs)
{
    m_standingAuth = AuthScript{reply, errorText, delayMs};
}

void FakeChatServer::enqueueAuthReply(AuthReply reply, const QString &errorText, int delayMs)
{
    m_queuedAuth.append(AuthScript{reply, errorText, delayMs});
}

int FakeChatServer::openConnectionCount() const
{
    return int(openConnections().size());
}

QList<int> FakeChatServer::openConnections() const
{
    QList<int> open;
    for (int i = 0; i < m_connections.size(); ++i) {
        if (isOpen(i + 1))
            open.append(i + 1);
    }
    return open;
}

// The state check makes a socket that is already closing count as not open, even before its
// "closed N" event is recorded.
bool FakeChatServer::isOpen(int connection) const
{
    if (connection < 1 || connection > m_connections.size())
        return false;
    const Connection &entry = m_connections[connection - 1];
    return entry.open && entry.socket && entry.socket->state() == QAbstractSocket::ConnectedState;
}

QStringList FakeChatServer::frames(int connection) const
{
    if (connection < 1 || connection > m_connections.size())
        return {};
    return m_connections[connection - 1].frames;
}

QStringList FakeChatServer::frameTypes(int connection) const
{
    QStringList types;
    for (const QString &frame : frames(connection))
        types.append(typeOf(frame));
    return types;
}

void FakeChatServer::clearRecords()
{
    // Only the records go. Entries and queued auth replies stay, so after two connections the next
    // one is still number 3.
    for (Connection &connection : m_connections)
        connection.frames.clear();
    m_allFrames.clear();
    m_events.clear();
}

void FakeChatServer::send(int connection, const QString &frame)
{
    if (isOpen(connection))
        m_connections[connection - 1].socket->sendTextMessage(frame);
}

void FakeChatServer::sendToAll(const QString &frame)
{
    // openConnections() returns a separate list, so connections that change state during the loop
    // do not disturb it; send() checks each one again.
    for (int connection : openConnections())
        send(connection, frame);
}

void FakeChatServer::sendRaw(int connection, const QByteArray &bytes)
{
    if (isOpen(connection) && m_connections[connection - 1].transport)
        m_connections[connection - 1].transport->write(bytes);
}

void FakeChatServer::close(int connection)
{
    if (isOpen(connection))
        m_connections[connection - 1].socket->close(QWebSocketProtocol::CloseCodeNormal);
}

void FakeChatServer::closeAll()
{
    for (int connection : openConnections())
        close(connection);
}

void FakeChatServer::drop(int connection)
{
    // An abort can run the disconnected handler before it returns, so "closed N" may already be
    // recorded afterwards.
    if (isOpen(connection))
        m_connections[connection - 1].socket->abort();
}

void FakeChatServer::dropAll()
{
    for (int connection : openConnections())
        drop(connection);
}

void FakeChatServer::setSilent(bool silent)
{
    m_silent = silent;
    if (!silent)
        return;
    for (Connection &connection : m_connections)
        silence(connection);
}

// The null receiver is a wildcard: it removes every readyRead connection, the WebSocket library's
// own included. Only reading stops, so send() still works on such a connection.
void FakeChatServer::silence(Connection &connection)
{
    // The socket answers pings inside the library as it reads; a connection whose input is
    // never read again answers nothing at all.
    if (connection.transport)
        QObject::disconnect(connection.transport, &QIODevice::readyRead, nullptr, nullptr);
}

void FakeChatServer::accept(QWebSocket *socket, QTcpSocket *transport)
{
    socket->setParent(this);
    Connection entry;
    entry.socket = socket;
    entry.transport = transport;
    m_connections.append(entry);
    const int number = int(m_connections.size());
    m_events.append(QStringLiteral("open ") + QString::number(number));
    // Captures the number rather than a reference to the entry, since the list may move its
    // entries as it grows.
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, number](const QString &text) { onFrame(number, text); });
    connect(socket, &QWebSocket::disconnected, this, [this, number] {
        Connection &closed = m_connections[number - 1];
        if (!closed.open)
            return;
        closed.open = false;
        m_events.append(QStringLiteral("closed ") + QString::number(number));
        // The handler runs inside the socket's own signal, so deletion has to wait for the event
        // loop.
        if (closed.socket)
            closed.socket->deleteLater();
        Q_EMIT connectionClosed(number);
    });
    if (m_silent)
        silence(m_connections.last());
    // Emitted before a refusal, so listeners see the connection open first and the events read
    // "open 1", "closed 1".
    Q_EMIT connectionOpened(number);
    if (m_refusing)
        drop(number);
}

void FakeChatServer::onFrame(int connection, const QString &text)
{
    m_connections[connection - 1].frames.append(text);
    m_allFrames.append(text);
    const QString type = typeOf(text);
    m_events.append(QStringLiteral("frame ") + QString::number(connection) + QLatin1Char(' ')
                    + type);
    // Comes before the auth answer, so a directly connected slot can still queue the reply to this
    // very frame.
    Q_EMIT frameReceived(connection, text);
    if (type == QLatin1String("auth"))
        answerAuth(connection);
}

void FakeChatServer::answerAuth(int connection)
{
    // The script is taken when the frame arrives, and Never uses up its queue entry too. With
    // Error and Never queued over a standing Success, three auth frames get an error, nothing,
    // then success.
    const AuthScript script = m_queuedAuth.isEmpty() ? m_standingAuth : m_queuedAuth.takeFirst();
    QString answer;
    switch (script.reply) {
    case AuthReply::Success:
        answer = QStringLiteral(R"({"type":"auth_success"})");
        break;
    case AuthReply::Error:
        answer = QStringLiteral(R"({"type":"auth_error","error":)")
                 + fakeChatQuoted(script.errorText) + QLatin1Char('}');
        break;
    case AuthReply::ErrorWithoutText:
        answer = QStringLiteral(R"({"type":"auth_error"})");
        break;
    case AuthReply::Never:
        return;
    }
    if (script.delayMs <= 0) {
        send(connection, answer);
        return;
    }
    // With this as context the timer dies with the server, and send() skips a connection that
    // closed during the wait.
    QTimer::singleShot(script.delayMs, this,
                       [this, connection, answer] { send(connection, answer); });
}
