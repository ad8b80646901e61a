#include "widgets/calls/call_start_failure_text.h"

#include "l10n/app_localizations.h"

QString callStartFailureText(const AppLocalizations *texts, std::optional<CallStartFailure> failure)
{
    if (!texts)
        return {};
    switch (failure.value_or(CallStartFailure::unknown)) {
    case CallStartFailure::micPermissionDenied:
        return texts->callErrorMicPermissionDenied();
    case CallStartFailure::micNotFound:
        return texts->callErrorMicNotFound();
    case CallStartFailure::turnUnavailable:
        return texts->callFailed();
    case CallStartFailure::unknown:
        break;
    }
    return texts->errorStartingCall();
}
