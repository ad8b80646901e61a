#pragma once

#include "utils/traced_error.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QList>
#include <QSslError>
#include <QString>
#include <QUrl>

#include <chrono>
#include <exception>

class QNetworkReply;

// The one error type of the HTTP and WebSocket layers. The kind tells the breaker's classifier
// and the user-facing error texts what failed; the text form carries the usual operating-system
// and TLS wording ("connection refused", "failed host lookup", "connection timed out",
// "CERTIFICATE_VERIFY_FAILED", "handshake") and the request's address, because both the
// classifier and the security-event reporter read the lower-cased text as well.
class NetworkError : public std::exception, public TracedError
{
public:
    enum class Kind {
        Timeout,        // a time limit around an awaited step ran out
        Socket,         // refused, reset, unreachable, failed lookup, connection time-out
        HttpProtocol,   // a broken exchange: dropped before/while answering, redirect loop
        TlsHandshake,   // the TLS handshake failed for a reason other than the certificate
        TlsCertificate, // the peer's chain was refused (also: not leading to a pinned root)
        Format,         // malformed text, such as an answer that is not JSON
        BreakerOpen,    // refused by the open circuit breaker, nothing was sent
    };

    NetworkError(Kind kind, const QString &text);

    Kind kind() const { return m_kind; }
    QString text() const { return m_text; }
    const char *what() const noexcept override { return m_utf8.constData(); }
    bool isTls() const { return m_kind == Kind::TlsHandshake || m_kind == Kind::TlsCertificate; }

    // The failure of a finished (or aborted) reply. `sslErrors` are those its sslErrors signal
    // reported; `headReceived` tells a connection dropped before the answer from one dropped
    // while the body was read.
    static NetworkError fromReply(const QNetworkReply &reply, const QList<QSslError> &sslErrors,
                                  bool headReceived);
    // A socket-level failure of a connection to `url` (WebSocket and raw sockets).
    static NetworkError fromSocketError(QAbstractSocket::SocketError error, const QString &message,
                                        const QUrl &url);
    // A refused certificate chain.
    static NetworkError fromSslErrors(const QList<QSslError> &errors, const QUrl &url);
    // The caller's whole-request limit ran out.
    static NetworkError timedOut(std::chrono::milliseconds limit, const QUrl &url);
    // No byte moved, either way, for the caller's stall limit; `when` names the phase of the
    // exchange where one is known ("while sending", "while reading the answer's body").
    static NetworkError stalled(std::chrono::milliseconds limit, const QUrl &url,
                                const QString &when = {});
    // The answer's head did not come within `limit` of the end of sending.
    static NetworkError headTimedOut(std::chrono::milliseconds limit, const QUrl &url);
    // No connection could be established within the client's connection time-out.
    static NetworkError connectionTimedOut(const QUrl &url);
    // An answer that could not be decoded.
    static NetworkError format(const QString &message);

private:
    Kind m_kind;
    QString m_text;
    QByteArray m_utf8;
};
