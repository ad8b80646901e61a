/*
 * Answers HTTPS requests on the loopback address from a table of scripted routes and records what
 * it received. A request enters through handleRequest, which records it, picks an answer by method
 * and path and passes it to answer, at once or after a delay; answer writes the raw HTTP bytes
 * itself so that it can also break off, stall or stream. Sockets of streaming answers are kept by
 * path, and the push, close and drop methods reach them there. WebSocket upgrades leave this path
 * early and end up at the chat server. start must succeed before clients can connect.
 */
#include "fake_backend.h"

#include <QDateTime>
#include <QFile>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <nlohmann/json.hpp>

namespace {

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Connect:
        return "CONNECT";
    case QHttpServerRequest::Method::Trace:
        return "TRACE";
    default:
        return "UNKNOWN";
    }
}

// An unlisted code still gets a well-formed status line, for example "HTTP/1.1 418 Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Every access to m_routes builds its key here, for example "GET /a" or "* /a" for the wildcard,
// so the setters and the lookup agree.
QString routeKey(const QByteArray &method, const QString &path)
{
    return QString::fromLatin1(method) + QLatin1Char(' ') + path;
}

// The size line is hexadecimal: the keep-alive line with its newline is 22 bytes and goes out as
// "16". Empty data would give a zero chunk, which ends the body, so callers keep empty data away.
QByteArray fakeBackendChunk(const QByteArray &data)
{
    return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write counts as failure too.
    return file.write(data) == data.size();
}

} // namespace

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// Tells a header sent with an empty value from one that is absent, which header() cannot do.
bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &pair : headers) {
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Walks from delimiter to delimiter. A part is kept only if its head ends in a blank line and
// another delimiter follows, so a body cut off in the middle yields just the parts completed
// before the cut.
QList<FormPart> RecordedRequest::formParts() const
{
    QList<FormPart> parts;
    const QByteArray type = header("Content-Type");
    const int at = type.indexOf("boundary=");
    if (at < 0)
        return parts;
    // Skips the 9 characters of "boundary=". A quoted value ends at its closing quote; an unquoted
    // one is taken to the end of the header.
    QByteArray boundary = type.mid(at + 9);
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    const QByteArray delimiter = "--" + boundary;
    qsizetype from = body.indexOf(delimiter);
    while (from >= 0) {
        from += delimiter.size();
        // Two dashes right after the delimiter mark the closing one.
        if (body.mid(from, 2) == "--")
            break;
        // If the blank line is found at 40 and the next delimiter at 48, the content starts at 44
        // and is 48 - 44 - 2 = 2 bytes long.
        const qsizetype headEnd = body.indexOf("\r\n\r\n", from);
        const qsizetype next = body.indexOf(delimiter, from);
        if (headEnd < 0 || next < 0)
            break;
        const QString head = QString::fromUtf8(body.mid(from, headEnd - from));
        FormPart part;
        static const QRegularExpression name(QStringLiteral("name=\"([^\"]*)\""));
        static const QRegularExpression file(QStringLiteral("filename=\"([^\"]*)\""));
        if (const auto match = name.match(head); match.hasMatch())
            part.name = match.captured(1);
        if (const auto match = file.match(head); match.hasMatch())
            part.fileName = match.captured(1);
        static const QRegularExpression partType(
            QStringLiteral("(?:^|\r\n)Content-Type:\\s*([^\r\n]*)"),
            QRegularExpression::CaseInsensitiveOption);
        if (const auto match = partType.match(head); match.hasMatch())
            part.contentType = match.captured(1).trimmed();
        // The content ends before the CRLF that precedes the next delimiter.
        part.content = body.mid(headEnd + 4, next - (headEnd + 4) - 2);
        parts.append(part);
        // Continues at the delimiter already found, which opens the next part or closes the body.
        from = next;
    }
    return parts;
}

FakeResponse FakeResponse::json(const QByteArray &body, int status)
{
    FakeResponse response;
    response.body = body;
    response.status = status;
    return response;
}

FakeBackend::FakeBackend(QObject *parent)
    : QAbstractHttpServer(parent)
    , m_chat(new FakeChatServer(this))
{
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this,
            &FakeBackend::acceptWebSockets);
}

FakeBackend::~FakeBackend() = default;

// Returns false if the temporary directory, the CA file or the listening fails. The directory is a
// member because the CA file must exist for as long as clients may read it.
bool FakeBackend::start(quint16 port)
{
    m_authority = TestCertificates::makeAuthority("KALVORO Test CA");
    const ServerCertificate server = TestCertificates::makeServerCertificate(m_authority);
    m_dir = std::make_unique<QTemporaryDir>();
    if (!m_dir->isValid())
        return false;
    m_caPath = m_dir->filePath(QStringLiteral("ca.pem"));
    if (!writeFile(m_caPath, m_authority.caCertificatePem))
        return false;
    // TLS has to be set up before listen, otherwise the server would open a plain TCP port.
    sslSetup(QSslCertificate(server.certificatePem, QSsl::Pem),
             QSslKey(server.keyPem, QSsl::Ec, QSsl::Pem));
    // listen returns the port actually bound, which matters when 0 was asked for, and 0 on
    // failure.
    m_port = listen(QHostAddress::LocalHost, port);
    return m_port != 0;
}

QString FakeBackend::hostAndPort() const
{
    return QStringLiteral("127.0.0.1:") + QString::number(m_port);
}

QString FakeBackend::baseUrl() const
{
    return QStringLiteral("https://") + hostAndPort();
}

// Made on first use and then reused, so repeated calls return the same path. Before start there is
// no directory to write to and the result is empty.
QString FakeBackend::unrelatedCaPemPath()
{
    if (m_unrelatedCaPath.isEmpty() && m_dir) {
        const TestAuthority other = TestCertificates::makeAuthority("Unrelated Test CA");
        m_unrelatedCaPath = m_dir->filePath(QStringLiteral("unrelated-ca.pem"));
        writeFile(m_unrelatedCaPath, other.caCertificatePem);
    }
    return m_unrelatedCaPath;
}

// Sets only the standing answer: a handler or queued answers already on the route stay and take
// precedence. The entry is created if it is missing.
void FakeBackend::setRoute(const QByteArray &method, const QString &path, FakeResponse response)
{
    m_routes[routeKey(method, path)].standing = std::move(response);
}

void FakeBackend::setHandler(const QByteArray &method, const QString &path, Handler handler)
{
    m_routes[routeKey(method, path)].handler = std::move(handler);
}

void FakeBackend::enqueue(const QByteArray &method, const QString &path, FakeResponse response)
{
    m_routes[routeKey(method, path)].queued.append(std::move(response));
}

void FakeBackend::clearRoutes()
{
    m_routes.clear();
}

QList<RecordedRequest> FakeBackend::requestsTo(const QString &path) const
{
    QList<RecordedRequest> matching;
    for (const auto &request : m_requests) {
        if (request.path == path)
            matching.append(request);
    }
    return matching;
}

// Always returns true, which tells the server that the request is taken care of, even when the
// answer is a 404 or comes later.
bool FakeBackend::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    RecordedRequest recorded;
    recorded.method = methodName(request.method());
    recorded.path = request.url().path();
    recorded.query = request.query();
    recorded.headers = request.headers();
    recorded.body = request.body();
    // The number is stored on the socket itself, so requests that reuse a kept-alive connection
    // carry the same number and a new connection gets the next one.
    QVariant connection = socket->property("fakeBackendConnection");
    if (!connection.isValid()) {
        connection = ++m_connectionsSeen;
        socket->setProperty("fakeBackendConnection", connection);
    }
    recorded.connection = connection.toInt();

    // The WebSocket upgrade: answering nothing lets the server hand the socket over.
    if (recorded.path == QLatin1String("/wss/")
        && request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0) {
        // Upgrade requests are not added to m_requests and emit no signal. The client's port is
        // the key by which acceptWebSockets later finds this TCP socket.
        m_upgrading.insert(socket->peerPort(), QPointer<QTcpSocket>(socket));
        return true;
    }

    // Recorded and announced before the route is looked up, so a handler already finds its own
    // request in the list, and a directly connected slot can still set the route.
    m_requests.append(recorded);
    Q_EMIT requestReceived(recorded);

    FakeResponse response =
        FakeResponse::json("{\"success\":false,\"message\":\"not found\"}", 404);
    bool routed = false;
    // The exact method is tried before the wildcard. An entry with nothing left to answer, such as
    // one whose queue has run out, does not block the wildcard.
    for (const QByteArray &method : {recorded.method, QByteArray("*")}) {
        auto it = m_routes.find(routeKey(method, recorded.path));
        if (it == m_routes.end())
            continue;
        // Taking the first entry uses it up. With two queued answers and a standing one, the third
        // request is the first to get the standing answer.
        if (!it->queued.isEmpty())
            response = it->queued.takeFirst();
        else if (it->handler)
            response = it->handler(recorded);
        else if (it->standing)
            response = *it->standing;
        else
            continue;
        routed = true;
        break;
    }
    if (!routed)
        Q_EMIT unrouted(recorded);

    // The client may disconnect during the delay and the socket be deleted, so the timer holds a
    // guarded pointer and copies of the request and response.
    QPointer<QTcpSocket> guard(socket);
    if (response.delayMs > 0) {
        QTimer::singleShot(response.delayMs, this, [this, guard, recorded, response] {
            if (guard)
                answer(guard, recorded, response);
        });
    } else {
        answer(socket, recorded, response);
    }
    return true;
}

void FakeBackend::missingHandler(const QHttpServerRequest &, QTcpSocket *socket)
{
    socket->abort();
}

// The modes are checked in a fixed order: drop, stream, chunked, then a declared length with
// truncation before stalling. If several are set, the first one wins.
void FakeBackend::answer(QTcpSocket *socket, const RecordedRequest &request,
                         const FakeResponse &response)
{
    if (response.drop) {
        socket->abort();
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
                      + reasonPhrase(response.status) + "\r\n";
    head += "Content-Type: " + response.contentType + "\r\n";
    for (const auto &[name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    if (response.stream) {
        head += "Transfer-Encoding: chunked\r\nCache-Control: no-cache\r\n\r\n";
        socket->write(head);
        // Registered before the first line is pushed, because pushStreamLine finds its sockets
        // through this list.
        m_streams[request.path].append(QPointer<QTcpSocket>(socket));
        // The default body is treated as no body, so a response with only stream set opens without
        // a first line.
        if (!response.body.isEmpty() && response.body != "{\"success\":true}")
            pushStreamLine(request.path, response.body);
        if (response.keepAliveMs > 0) {
            // The timer is a child of the socket and goes away with it.
            auto *keepAlive = new QTimer(socket);
            QPointer<QTcpSocket> guard(socket);
            connect(keepAlive, &QTimer::timeout, socket, [guard] {
                if (guard && guard->state() == QAbstractSocket::ConnectedState)
                    guard->write(fakeBackendChunk(QByteArray(keepAliveLine) + '\n'));
            });
            keepAlive->start(response.keepAliveMs);
        }
        return;
    }
    const bool head_only = request.method == "HEAD";
    if (response.chunked) {
        head += "Transfer-Encoding: chunked\r\n\r\n";
        socket->write(head);
        // An empty body must skip this chunk, since a zero size would end the body before the
        // final chunk below.
        if (!response.body.isEmpty()) {
            socket->write(QByteArray::number(response.body.size(), 16) + "\r\n" + response.body
                          + "\r\n");
        }
        socket->write("0\r\n\r\n");
        return;
    }
    // The full size is declared even when less is sent. With a body of 100 bytes and truncateAfter
    // 40, the client is promised 100, gets 40 and then sees the connection close. A HEAD request
    // gets the length without the body.
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n";
    socket->write(head);
    if (head_only)
        return;
    if (response.truncateAfter >= 0) {
        socket->write(response.body.left(response.truncateAfter));
        // Disconnecting, unlike abort, lets the bytes already written go out first.
        socket->disconnectFromHost();
        return;
    }
    if (response.stallAfter >= 0) {
        // The connection is left open, so the client can only wait for the rest or time out.
        socket->write(response.body.left(response.stallAfter));
        return;
    }
    socket->write(response.body);
}

// SHA-1 gives 20 bytes, so the Base64 text has 28 characters. The digest is binary and may contain
// zero bytes, so it is copied by its length.
QByteArray FakeBackend::turnPassword(const QByteArray &secret, const QByteArray &user)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha1(), secret.constData(), int(secret.size()),
         reinterpret_cast<const unsigned char *>(user.constData()), size_t(user.size()), digest,
         &length);
    return QByteArray(reinterpret_cast<const char *>(digest), int(length)).toBase64();
}

void FakeBackend::serveTurnCredentials(TurnCredentialsScript script)
{
    // A handler rather than a standing answer, so the expiry is worked out anew for each request.
    // At second 1000 with a ttl of 86400 and member A12345 the user name is "87400:A12345".
    setHandler("GET", QLatin1String(turnCredentialsPath), [this, script](const RecordedRequest &) {
        if (script.status != 200) {
            FakeResponse refused =
                FakeResponse::json(R"({"success":false,"message":"refused"})", script.status);
            refused.delayMs = script.delayMs;
            return refused;
        }
        const QByteArray user = QByteArray::number(QDateTime::currentSecsSinceEpoch() + script.ttl)
                                + ':' + script.member.toUtf8();
        const QByteArray password = turnPassword(script.secret, user);
        // Only successful answers get here, so refusals add nothing to the list of issued
        // passwords.
        m_turnPasswords.append(password);
        nlohmann::ordered_json answer = nlohmann::ordered_json::object();
        answer["username"] = user.toStdString();
        answer["password"] = password.toStdString();
        answer["ttl"] = script.ttl;
        answer["uris"] = nlohmann::ordered_json::array();
        for (const QString &uri : script.uris)
            answer["uris"].push_back(uri.toStdString());
        FakeResponse response = FakeResponse::json(QByteArray::fromStdString(answer.dump()));
        response.delayMs = script.delayMs;
        return response;
    });
}

// Closed sockets stay in the list as null or unconnected entries, so each one is checked instead
// of taking the list's size.
int FakeBackend::openStreamCount(const QString &path) const
{
    int open = 0;
    for (const auto &socket : m_streams.value(path)) {
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            ++open;
    }
    return open;
}

// Adds the newline that ends an NDJSON line unless it is already there; pushStreamData sends bytes
// unchanged.
void FakeBackend::pushStreamLine(const QString &path, const QByteArray &line)
{
    QByteArray data = line;
    if (!data.endsWith('\n'))
        data += '\n';
    pushStreamData(path, data);
}

void FakeBackend::pushStreamData(const QString &path, const QByteArray &data)
{
    if (data.isEmpty())
        return; // an empty chunk would end the body
    const QByteArray chunk = fakeBackendChunk(data);
    for (const auto &socket : m_streams.value(path)) {
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            socket->write(chunk);
    }
}

void FakeBackend::dropStreams(const QString &path)
{
    // take removes the path's list first, so later pushes no longer reach these sockets. abort
    // closes without the final chunk, which leaves the client with an incomplete body.
    for (const auto &socket : m_streams.take(path)) {
        if (socket)
            socket->abort();
    }
}

void FakeBackend::closeStreams(const QString &path)
{
    for (const auto &socket : m_streams.take(path)) {
        if (socket && socket->state() == QAbstractSocket::ConnectedState) {
            // The zero chunk marks the body as complete, so the client sees a normal end before
            // the connection closes.
            socket->write("0\r\n\r\n");
            socket->disconnectFromHost();
        }
    }
}

void FakeBackend::acceptWebSockets()
{
    // Loops because several connections may be pending by the time the signal is handled.
    while (hasPendingWebSocketConnections()) {
        // release gives up the unique pointer's ownership, so the socket is not deleted at the end
        // of this step.
        QWebSocket *socket = nextPendingWebSocketConnection().release();
        // The peer port matches the key stored at the upgrade request, and take removes the entry
        // so that a later connection from the same port cannot find an old socket.
        m_chat->accept(socket, m_upgrading.take(socket->peerPort()));
    }
}
