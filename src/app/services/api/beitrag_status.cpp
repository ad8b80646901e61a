#include "services/api/beitrag_status.h"

#include "services/net/api_result.h"

std::optional<BeitragStatus> BeitragStatus::fromProfile(const Map &answer, int currentYear)
{
    if (!ApiResult::isSuccess(answer))
        return std::nullopt;
    BeitragStatus status;
    status.bezahlt = ApiResult::flag(answer, "beitrag_bezahlt");
    const std::optional<qint64> jahr = ApiResult::integer(answer, "beitrag_jahr");
    status.jahr = jahr ? int(*jahr) : currentYear;
    if (const std::optional<QString> day = ApiResult::text(answer, "zahlungstag")) {
        bool ok = false;
        const int value = day->trimmed().toInt(&ok);
        if (ok)
            status.zahlungstag = value;
    }
    status.zahlungsmethode = ApiResult::text(answer, "zahlungsmethode");
    return status;
}
