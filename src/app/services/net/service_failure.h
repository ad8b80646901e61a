#pragma once

#include <QString>

#include <exception>
#include <optional>

// Why an operation at a service's boundary gave no value. Services catch what goes wrong inside
// them (network errors, an open breaker, key-store and file failures, answers they cannot read)
// and answer one of these; pages show it through getUserFriendlyError and never catch.
class ServiceFailure
{
public:
    enum class Kind {
        Refused,     // the server answered and said no; message() is its text when it gave one
        Transport,   // no connection: refused, reset, unreachable, a failed name lookup
        Timeout,     // a time limit ran out before the answer came
        Protocol,    // the HTTP exchange broke off or made no sense
        Tls,         // the TLS handshake failed or the certificate chain was refused
        Format,      // an answer that could not be read (no JSON, or not the expected shape)
        BreakerOpen, // the open circuit breaker refused the request; nothing was sent
        Other,       // anything else: the key store, a file, a missing facility, an answer of the
                     // wrong shape; the text tells
    };

    // A refusal by the server, with its own "message" when it gave one.
    static ServiceFailure refused(std::optional<QString> message = std::nullopt);
    // A refusal whose raw text is not the message: what the console prints for it.
    static ServiceFailure refused(std::optional<QString> message, QString text);
    // What an exception caught inside a service stands for: a NetworkError by its kind,
    // anything else of the kind Other; the text is the exception's own.
    static ServiceFailure fromException(std::exception_ptr error);
    static ServiceFailure other(QString text);
    // An answer that could not be read; `text` says what was wrong with it.
    static ServiceFailure format(QString text);

    Kind kind() const { return m_kind; }
    bool isRefusal() const { return m_kind == Kind::Refused; }
    // The raw text form, as the log and the console lines print it (the exception's own text; a
    // refusal's message, or "refused" when it named none). Never shown to the user as it is.
    QString text() const;
    // A refusal's message from the server; nothing for the other kinds.
    const std::optional<QString> &message() const { return m_message; }

private:
    ServiceFailure(Kind kind, QString text, std::optional<QString> message);

    Kind m_kind;
    QString m_text;
    std::optional<QString> m_message;
};
