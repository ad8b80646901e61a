#pragma once

#include "fake_chat_server.h"
#include "test_certificates.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;
class QWebSocket;

// One part of a multipart/form-data body as it arrived.
struct FormPart
{
    QString name;
    QString fileName;
    QString contentType;
    QByteArray content;
};

// One request as the backend received it.
struct RecordedRequest
{
    QByteArray method;
    QString path;
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers; // in order, names as sent
    QByteArray body;
    // The connection that carried it, numbered from 1 in the order connections were first used.
    int connection = 0;

    // The first header of that name (case-insensitive), or an empty array.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    // The parts of a multipart/form-data body, in order; none for another body.
    QList<FormPart> formParts() const;
};

// What a scripted route answers.
struct FakeResponse
{
    int status = 200;
    QByteArray body = "{\"success\":true}";
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;
    int delayMs = 0;     // wait before answering
    bool drop = false;   // close the connection without an answer
    bool stream = false; // keep a chunked NDJSON stream open (see pushStreamLine)
    // For a stream: write a keep-alive event line this often (0 = never), as the push server
    // does to show the stream is alive.
    int keepAliveMs = 0;
    // Declare the whole body's length, send only this many bytes of it and close.
    int truncateAfter = -1;
    // Send the body chunked, without a declared length.
    bool chunked = false;
    // Declare the whole body's length, send only this many bytes of it (0: the head alone),
    // then nothing more while the connection stays open: a host that has stalled.
    int stallAfter = -1;

    static FakeResponse json(const QByteArray &body, int status = 200);
};

// What GET /api/auth/turn_credentials.php answers. The credentials are made from the relay
// server's shared secret the way coturn's "use-auth-secret" checks them: the user name is
// "<expiry>:<member>" (expiry = now + ttl, in seconds since 1970), the password
// Base64(HMAC-SHA1(secret, user name)). A status other than 200 answers a failure instead.
struct TurnCredentialsScript
{
    QByteArray secret;
    QStringList uris; // "turn:127.0.0.1:PORT?transport=udp", "stun:..."
    qint64 ttl = 86400;
    int status = 200;
    QString member = QStringLiteral("A12345");
    int delayMs = 0; // wait (real time) before answering
};

// A loopback double of the association's backend over real TLS, for tests and development.
// Routes are matched by method and path; unmatched requests get 404. Everything received is
// recorded in order.
class FakeBackend : public QAbstractHttpServer
{
    Q_OBJECT
public:
    using Handler = std::function<FakeResponse(const RecordedRequest &)>;

    explicit FakeBackend(QObject *parent = nullptr);
    ~FakeBackend() override;

    // Makes the certificates and listens on 127.0.0.1 (port 0 = any free port).
    bool start(quint16 port = 0);

    quint16 port() const { return m_port; }
    // "127.0.0.1:port", the form of KALVORO_API_HOST.
    QString hostAndPort() const;
    QString baseUrl() const;
    // The authority that signed the server certificate, as PEM and as a file.
    QByteArray caPem() const { return m_authority.caCertificatePem; }
    QString caPemPath() const { return m_caPath; }
    // A second authority that did not sign anything here: for pinning tests.
    QString unrelatedCaPemPath();

    // A standing answer for every request to this method and path ("*" matches any method).
    void setRoute(const QByteArray &method, const QString &path, FakeResponse response);
    void setHandler(const QByteArray &method, const QString &path, Handler handler);
    // One-shot answers, used in order before the standing one.
    void enqueue(const QByteArray &method, const QString &path, FakeResponse response);
    void clearRoutes();

    QList<RecordedRequest> requests() const { return m_requests; }
    QList<RecordedRequest> requestsTo(const QString &path) const;
    void clearRequests() { m_requests.clear(); }

    // The relay-credential route (replaces an earlier script).
    void serveTurnCredentials(TurnCredentialsScript script);
    static QByteArray turnPassword(const QByteArray &secret, const QByteArray &user);
    // Every relay password the route handed out, oldest first (for checks that none leaks).
    QList<QByteArray> issuedTurnPasswords() const { return m_turnPasswords; }
    static constexpr const char *turnCredentialsPath = "/api/auth/turn_credentials.php";

    // NDJSON streams opened by routes with `stream = true`.
    int openStreamCount(const QString &path) const;
    void pushStreamLine(const QString &path, const QByteArray &line);
    // Bytes as they are, in one chunk: for lines split across chunks and other line ends.
    void pushStreamData(const QString &path, const QByteArray &data);
    // Ends the streams properly (last chunk, then close).
    void closeStreams(const QString &path);
    // Breaks the streams' connections off without ending the body.
    void dropStreams(const QString &path);
    // The keep-alive line a stream with `keepAliveMs` writes.
    static constexpr const char *keepAliveLine = "{\"event\":\"keepalive\"}";

    // The chat socket at "/wss/".
    FakeChatServer &chat() { return *m_chat; }
    const FakeChatServer &chat() const { return *m_chat; }

Q_SIGNALS:
    void requestReceived(const RecordedRequest &request);
    // A request that no route takes; it is answered 404.
    void unrouted(const RecordedRequest &request);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    void answer(QTcpSocket *socket, const RecordedRequest &request, const FakeResponse &response);
    void acceptWebSockets();

    struct Route
    {
        QList<FakeResponse> queued;
        std::optional<FakeResponse> standing;
        Handler handler;
    };

    TestAuthority m_authority;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_caPath;
    QString m_unrelatedCaPath;
    quint16 m_port = 0;
    QHash<QString, Route> m_routes; // key: METHOD + " " + path
    QList<RecordedRequest> m_requests;
    QList<QByteArray> m_turnPasswords;
    QMap<QString, QList<QPointer<QTcpSocket>>> m_streams;
    FakeChatServer *m_chat;
    // Connections asking for the WebSocket upgrade, by the client's port, until the socket
    // server hands the upgraded socket over.
    QHash<quint16, QPointer<QTcpSocket>> m_upgrading;
    int m_connectionsSeen = 0;
};
