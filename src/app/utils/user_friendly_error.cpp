#include "utils/user_friendly_error.h"

#include "services/network_error.h"
#include "utils/exception_text.h"

#include <cstdio>
#include <optional>

namespace {

void userFriendlyErrorDefaultLog(const QString &message, const QString &tag)
{
    // Until the logger service is wired in, the entry goes to the console.
    std::fprintf(stderr, "[%s] ERROR %s\n", tag.toUtf8().constData(), message.toUtf8().constData());
    std::fflush(stderr);
}

UserFriendlyErrorLogSink &userFriendlyErrorSink()
{
    static UserFriendlyErrorLogSink sink = userFriendlyErrorDefaultLog;
    return sink;
}

} // namespace

void setUserFriendlyErrorLogSink(UserFriendlyErrorLogSink sink)
{
    userFriendlyErrorSink() = sink ? std::move(sink) : userFriendlyErrorDefaultLog;
}

UserFriendlyErrorKey userFriendlyErrorKey(std::exception_ptr error)
{
    using Key = UserFriendlyErrorKey;
    std::optional<NetworkError::Kind> kind;
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const NetworkError &networkError) {
            kind = networkError.kind();
        } catch (...) {
        }
    }
    if (kind) {
        switch (*kind) {
        case NetworkError::Kind::Socket: return Key::errorNoInternet;
        case NetworkError::Kind::Timeout: return Key::errorTimeout;
        case NetworkError::Kind::HttpProtocol: return Key::errorServer;
        case NetworkError::Kind::Format: return Key::errorServer;
        case NetworkError::Kind::TlsHandshake:
        case NetworkError::Kind::TlsCertificate: return Key::errorConnection;
        case NetworkError::Kind::BreakerOpen: break; // by its text, which names no failure
        }
    }

    const QString text = exceptionText(error).toLower();
    struct WordRule
    {
        const char *word;
        Key key;
    };
    static constexpr WordRule rules[] = {
        {"socketexception", Key::errorNoInternet},  {"no route", Key::errorNoInternet},
        {"network is unreachable", Key::errorNoInternet}, {"timeout", Key::errorTimeout},
        {"timed out", Key::errorTimeout},          {"connection refused", Key::errorServer},
        {"connection reset", Key::errorServer},    {"certificate", Key::errorConnection},
        {"handshake", Key::errorConnection},
    };
    for (const WordRule &rule : rules) {
        if (text.contains(QLatin1String(rule.word)))
            return rule.key;
    }
    return Key::errorUnexpected;
}

QString userFriendlyErrorText(UserFriendlyErrorKey key, const AppLocalizations *l10n)
{
    // The catalogue lands separately; until it is wired in, these are its German texts.
    (void)l10n;
    switch (key) {
    case UserFriendlyErrorKey::errorNoInternet:
        return QStringLiteral("Keine Internetverbindung. Bitte überprüfen Sie Ihr Netzwerk.");
    case UserFriendlyErrorKey::errorTimeout:
        return QStringLiteral("Server antwortet nicht. Bitte versuchen Sie es später erneut.");
    case UserFriendlyErrorKey::errorServer:
        return QStringLiteral("Serverfehler. Bitte versuchen Sie es später erneut.");
    case UserFriendlyErrorKey::errorConnection:
        return QStringLiteral("Verbindungsfehler. Bitte versuchen Sie es später erneut.");
    case UserFriendlyErrorKey::errorUnexpected:
        break;
    }
    return QStringLiteral(
        "Ein unerwarteter Fehler ist aufgetreten. Bitte versuchen Sie es später erneut.");
}

QString getUserFriendlyError(const AppLocalizations *l10n, std::exception_ptr error,
                             const QString &tag)
{
    try {
        userFriendlyErrorSink()(exceptionText(error), tag);
    } catch (...) {
        // Logging never keeps the user from seeing the message.
    }
    return userFriendlyErrorText(userFriendlyErrorKey(error), l10n);
}
