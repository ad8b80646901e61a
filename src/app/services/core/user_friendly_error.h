#pragma once

#include <QString>

#include <exception>

class AppLocalizations;
class ServiceFailure;

// The five sentences a screen may show for a failed request.
enum class UserFriendlyErrorKey {
    errorNoInternet,
    errorTimeout,
    errorServer,
    errorConnection,
    errorUnexpected,
};

// Logs the failure (its text form, at level error, under `tag`, through LoggerService) and gives
// the sentence for it in the catalogue's language. Raw error text is for the log only; screens show
// this. Never fails.
QString getUserFriendlyError(const AppLocalizations *l10n, std::exception_ptr error,
                             const QString &tag);

// The same for a failure a service answered: the page that shows it calls this once, with its own
// tag, when it shows it (one log entry per shown failure, in the language current then).
QString getUserFriendlyError(const AppLocalizations *l10n, const ServiceFailure &failure,
                             const QString &tag);

// What a page shows for a failure: a refusal's own message from the server (or `refusalText`
// when it named none), which is the server's answer and not logged; any other failure's
// sentence from getUserFriendlyError under `tag`.
QString failureText(const AppLocalizations *l10n, const ServiceFailure &failure, const QString &tag,
                    const QString &refusalText);

// Which sentence fits the failure: the error's kind first, then words in its lower-cased text
// form, which catch failures that arrive wrapped in another error type.
UserFriendlyErrorKey userFriendlyErrorKey(std::exception_ptr error);
UserFriendlyErrorKey userFriendlyErrorKey(const ServiceFailure &failure);

// The catalogue's text for the key. Without a catalogue (before the root installed one) the
// current table is used, and failing that the German one.
QString userFriendlyErrorText(UserFriendlyErrorKey key, const AppLocalizations *l10n);
