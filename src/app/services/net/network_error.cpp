#include "services/net/network_error.h"

#include <QNetworkReply>
#include <QStringList>

namespace {

// ", uri=https://host:port/path": the address of the failed request. Query and user info stay
// out, since the text goes to logs and security reports.
QString networkErrorAddress(const QUrl &url)
{
    if (url.isEmpty())
        return {};
    return QStringLiteral(", uri=")
           + url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

// " (host: name, port: 443)", as the operating system's socket errors read.
QString networkErrorEndpoint(const QUrl &url)
{
    if (url.host().isEmpty())
        return {};
    const int defaultPort = url.scheme().endsWith(QLatin1Char('s')) ? 443 : 80;
    return QStringLiteral(" (host: %1, port: %2)").arg(url.host()).arg(url.port(defaultPort));
}

NetworkError networkSocketError(const QString &message, const QUrl &url)
{
    return NetworkError(NetworkError::Kind::Socket, QStringLiteral("SocketException: ") + message
                                                        + networkErrorEndpoint(url)
                                                        + networkErrorAddress(url));
}

NetworkError networkProtocolError(const QString &message, const QUrl &url)
{
    return NetworkError(NetworkError::Kind::HttpProtocol,
                        QStringLiteral("HttpException: ") + message + networkErrorAddress(url));
}

NetworkError networkHostLookupError(const QUrl &url)
{
    return NetworkError(NetworkError::Kind::Socket,
                        QStringLiteral("SocketException: Failed host lookup: '%1' (OS Error: No "
                                       "address associated with hostname)")
                                .arg(url.host())
                            + networkErrorAddress(url));
}

} // namespace

NetworkError::NetworkError(Kind kind, const QString &text)
    : m_kind(kind)
    , m_text(text)
    , m_utf8(text.toUtf8())
{}

NetworkError NetworkError::fromReply(const QNetworkReply &reply, const QList<QSslError> &sslErrors,
                                     bool headReceived)
{
    const QUrl url = reply.request().url();
    const QString qtMessage = reply.errorString();
    switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError:
        return networkSocketError(QStringLiteral("Connection refused"), url);
    case QNetworkReply::HostNotFoundError:
        return networkHostLookupError(url);
    case QNetworkReply::TimeoutError:
        return networkSocketError(QStringLiteral("Connection timed out"), url);
    case QNetworkReply::OperationCanceledError:
        return networkSocketError(QStringLiteral("Connection aborted"), url);
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return networkSocketError(QStringLiteral("Network is unreachable"), url);
    case QNetworkReply::ContentReSendError: {
        // A POST is sent once: it neither follows a redirect that keeps its body nor goes out
        // again after a broken connection.
        const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 307 || status == 308)
            return networkProtocolError(QStringLiteral("Redirect would send the body again"), url);
        [[fallthrough]];
    }
    case QNetworkReply::RemoteHostClosedError:
        // The server (or something on the way) broke off the exchange.
        return networkProtocolError(headReceived
                                        ? QStringLiteral("Connection closed while receiving data")
                                        : QStringLiteral("Connection closed before full header "
                                                         "was received"),
                                    url);
    case QNetworkReply::SslHandshakeFailedError:
        if (!sslErrors.isEmpty())
            return fromSslErrors(sslErrors, url);
        return NetworkError(Kind::TlsHandshake,
                            QStringLiteral("HandshakeException: Handshake error in client (")
                                + qtMessage + QLatin1Char(')') + networkErrorAddress(url));
    case QNetworkReply::TooManyRedirectsError:
        return networkProtocolError(QStringLiteral("Redirect limit exceeded"), url);
    case QNetworkReply::InsecureRedirectError:
        return networkProtocolError(QStringLiteral("Insecure redirect refused"), url);
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return networkSocketError(QStringLiteral("Proxy error: ") + qtMessage, url);
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        if (qtMessage.contains(QLatin1String("unreachable"), Qt::CaseInsensitive))
            return networkSocketError(QStringLiteral("Network is unreachable"), url);
        return networkSocketError(qtMessage, url);
    default:
        // Protocol failures, and status errors of a reply that never delivered its head.
        return networkProtocolError(qtMessage, url);
    }
}

NetworkError NetworkError::fromSocketError(QAbstractSocket::SocketError error,
                                           const QString &message, const QUrl &url)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return networkSocketError(QStringLiteral("Connection refused"), url);
    case QAbstractSocket::RemoteHostClosedError:
        return networkSocketError(QStringLiteral("Connection reset by peer"), url);
    case QAbstractSocket::HostNotFoundError:
        return networkHostLookupError(url);
    case QAbstractSocket::SocketTimeoutError:
        return networkSocketError(QStringLiteral("Connection timed out"), url);
    case QAbstractSocket::NetworkError:
        return networkSocketError(QStringLiteral("Network is unreachable"), url);
    case QAbstractSocket::SslHandshakeFailedError:
        return NetworkError(Kind::TlsHandshake,
                            QStringLiteral("HandshakeException: Handshake error in client (")
                                + message + QLatin1Char(')') + networkErrorAddress(url));
    default:
        return networkSocketError(message, url);
    }
}

NetworkError NetworkError::fromSslErrors(const QList<QSslError> &errors, const QUrl &url)
{
    QStringList reasons;
    for (const QSslError &error : errors)
        reasons << error.errorString();
    return NetworkError(Kind::TlsCertificate,
                        QStringLiteral("HandshakeException: Handshake error in client (OS Error: "
                                       "CERTIFICATE_VERIFY_FAILED: certificate verify failed: ")
                            + reasons.join(QStringLiteral("; ")) + QLatin1Char(')')
                            + networkErrorAddress(url));
}

NetworkError NetworkError::timedOut(std::chrono::milliseconds limit, const QUrl &url)
{
    return NetworkError(Kind::Timeout,
                        QStringLiteral("TimeoutException: no complete answer within %1 ms, "
                                       "the request timed out")
                                .arg(limit.count())
                            + networkErrorAddress(url));
}

NetworkError NetworkError::stalled(std::chrono::milliseconds limit, const QUrl &url)
{
    return NetworkError(Kind::Timeout,
                        QStringLiteral("TimeoutException: no data sent or received for %1 ms, "
                                       "the request timed out")
                                .arg(limit.count())
                            + networkErrorAddress(url));
}

NetworkError NetworkError::connectionTimedOut(const QUrl &url)
{
    return networkSocketError(QStringLiteral("Connection timed out"), url);
}

NetworkError NetworkError::format(const QString &message)
{
    return NetworkError(Kind::Format, QStringLiteral("FormatException: ") + message);
}
