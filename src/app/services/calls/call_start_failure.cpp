#include "services/calls/call_start_failure.h"

#include <array>

QString callStartFailureName(CallStartFailure failure)
{
    switch (failure) {
    case CallStartFailure::unknown:
        return QStringLiteral("unknown");
    case CallStartFailure::turnUnavailable:
        return QStringLiteral("turnUnavailable");
    case CallStartFailure::micPermissionDenied:
        return QStringLiteral("micPermissionDenied");
    case CallStartFailure::micNotFound:
        break;
    }
    return QStringLiteral("micNotFound");
}

CallStartFailure classifyMediaError(const QString &errorText)
{
    // Refusals first: a refused device is reported as refused even when its text also names a
    // missing one.
    static constexpr std::array refused = {"NotAllowedError", "PermissionDeniedError",
                                           "SecurityError", "PERMISSION_DENIED"};
    static constexpr std::array missing = {"NotFoundError",        "DevicesNotFoundError",
                                           "NotReadableError",     "TrackStartError",
                                           "OverconstrainedError", "ConstraintNotSatisfiedError"};
    for (const char *name : refused) {
        if (errorText.contains(QLatin1String(name)))
            return CallStartFailure::micPermissionDenied;
    }
    for (const char *name : missing) {
        if (errorText.contains(QLatin1String(name)))
            return CallStartFailure::micNotFound;
    }
    return CallStartFailure::unknown;
}
