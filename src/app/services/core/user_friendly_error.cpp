#include "services/core/user_friendly_error.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "services/core/logger_service.h"
#include "services/net/service_failure.h"

#include <memory>
#include <optional>

UserFriendlyErrorKey userFriendlyErrorKey(std::exception_ptr error)
{
    return userFriendlyErrorKey(ServiceFailure::fromException(error));
}

UserFriendlyErrorKey userFriendlyErrorKey(const ServiceFailure &failure)
{
    using Key = UserFriendlyErrorKey;
    switch (failure.kind()) {
    case ServiceFailure::Kind::Transport:
        return Key::errorNoInternet;
    case ServiceFailure::Kind::Timeout:
        return Key::errorTimeout;
    case ServiceFailure::Kind::Protocol:
        return Key::errorServer;
    case ServiceFailure::Kind::Format:
        return Key::errorServer;
    case ServiceFailure::Kind::Tls:
        return Key::errorConnection;
    case ServiceFailure::Kind::BreakerOpen: // by its text, which names no failure
    case ServiceFailure::Kind::Refused:
    case ServiceFailure::Kind::Other:
        break;
    }

    const QString text = failure.text().toLower();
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
    return getUserFriendlyError(l10n, ServiceFailure::fromException(error), tag);
}

QString getUserFriendlyError(const AppLocalizations *l10n, const ServiceFailure &failure,
                             const QString &tag)
{
    LoggerService::instance().error(failure.text(), tag);
    return userFriendlyErrorText(userFriendlyErrorKey(failure), l10n);
}

QString failureText(const AppLocalizations *l10n, const ServiceFailure &failure, const QString &tag,
                    const QString &refusalText)
{
    if (failure.isRefusal())
        return failure.message().value_or(refusalText);
    return getUserFriendlyError(l10n, failure, tag);
}
