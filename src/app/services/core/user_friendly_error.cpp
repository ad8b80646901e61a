#include "services/core/user_friendly_error.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "services/core/logger_service.h"
#include "services/net/network_error.h"
#include "utils/exception_text.h"

#include <memory>
#include <optional>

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
        case NetworkError::Kind::Socket:
            return Key::errorNoInternet;
        case NetworkError::Kind::Timeout:
            return Key::errorTimeout;
        case NetworkError::Kind::HttpProtocol:
            return Key::errorServer;
        case NetworkError::Kind::Format:
            return Key::errorServer;
        case NetworkError::Kind::TlsHandshake:
        case NetworkError::Kind::TlsCertificate:
            return Key::errorConnection;
        case NetworkError::Kind::BreakerOpen:
            break; // by its text, which names no failure
        }
    }

    const QString text = exceptionText(error).toLower();
    struct WordRule
    {
        const char *word;
        Key key;
    };
    static constexpr WordRule rules[] = {
        {"socketexception", Key::errorNoInternet},
        {"no route", Key::errorNoInternet},
        {"network is unreachable", Key::errorNoInternet},
        {"timeout", Key::errorTimeout},
        {"timed out", Key::errorTimeout},
        {"connection refused", Key::errorServer},
        {"connection reset", Key::errorServer},
        {"certificate", Key::errorConnection},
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
    if (!l10n)
        l10n = LocalizationScope::instance().current();
    if (!l10n) {
        static const std::unique_ptr<AppLocalizations> german = lookupAppLocalizations(u"de");
        l10n = german.get();
    }
    switch (key) {
    case UserFriendlyErrorKey::errorNoInternet:
        return l10n->errorNoInternet();
    case UserFriendlyErrorKey::errorTimeout:
        return l10n->errorTimeout();
    case UserFriendlyErrorKey::errorServer:
        return l10n->errorServer();
    case UserFriendlyErrorKey::errorConnection:
        return l10n->errorConnection();
    case UserFriendlyErrorKey::errorUnexpected:
        break;
    }
    return l10n->errorUnexpected();
}

QString getUserFriendlyError(const AppLocalizations *l10n, std::exception_ptr error,
                             const QString &tag)
{
    LoggerService::instance().error(exceptionText(error), tag);
    return userFriendlyErrorText(userFriendlyErrorKey(error), l10n);
}
