#include "services/net/service_failure.h"

#include "services/net/network_error.h"
#include "utils/exception_text.h"

#include <utility>

ServiceFailure::ServiceFailure(Kind kind, QString text, std::optional<QString> message)
    : m_kind(kind)
    , m_text(std::move(text))
    , m_message(std::move(message))
{}

ServiceFailure ServiceFailure::refused(std::optional<QString> message)
{
    return ServiceFailure(Kind::Refused, message.value_or(QString()), message);
}

ServiceFailure ServiceFailure::refused(std::optional<QString> message, QString text)
{
    return ServiceFailure(Kind::Refused, std::move(text), std::move(message));
}

ServiceFailure ServiceFailure::other(QString text)
{
    return ServiceFailure(Kind::Other, std::move(text), std::nullopt);
}

ServiceFailure ServiceFailure::format(QString text)
{
    return ServiceFailure(Kind::Format, std::move(text), std::nullopt);
}

ServiceFailure ServiceFailure::fromException(std::exception_ptr error)
{
    Kind kind = Kind::Other;
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const NetworkError &networkError) {
            switch (networkError.kind()) {
            case NetworkError::Kind::Socket:
                kind = Kind::Transport;
                break;
            case NetworkError::Kind::Timeout:
                kind = Kind::Timeout;
                break;
            case NetworkError::Kind::HttpProtocol:
                kind = Kind::Protocol;
                break;
            case NetworkError::Kind::TlsHandshake:
            case NetworkError::Kind::TlsCertificate:
                kind = Kind::Tls;
                break;
            case NetworkError::Kind::Format:
                kind = Kind::Format;
                break;
            case NetworkError::Kind::BreakerOpen:
                kind = Kind::BreakerOpen;
                break;
            }
        } catch (...) {
        }
    }
    return ServiceFailure(kind, exceptionText(error), std::nullopt);
}

QString ServiceFailure::text() const
{
    if (m_kind == Kind::Refused && m_text.isEmpty())
        return QStringLiteral("refused");
    return m_text;
}
