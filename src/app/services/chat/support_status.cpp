#include "services/chat/support_status.h"

#include "services/net/api_result.h"

namespace {

QString supportStatusName(const SupportStatus::Json &entry)
{
    if (entry.is_object()) {
        const auto found = entry.find("name");
        if (found != entry.end() && found->is_string())
            return QString::fromStdString(found->get<std::string>());
    }
    return QStringLiteral("Support");
}

} // namespace

std::optional<SupportStatus> SupportStatus::read(const Json &answer)
{
    if (!ApiResult::isSuccess(answer))
        return std::nullopt;
    SupportStatus status;
    const auto any = answer.find("any_online");
    status.anyOnline = any != answer.end() && any->is_boolean() && any->get<bool>();
    if (status.anyOnline) {
        const Json *admins = ApiResult::list(answer, "online_admins");
        if (admins && !admins->empty())
            status.adminName = supportStatusName(admins->front());
    } else if (const Json *recent = ApiResult::object(answer, "most_recent_admin")) {
        status.adminName = supportStatusName(*recent);
        status.secondsSinceActive = ApiResult::integer(*recent, "seconds_since_active");
    }
    return status;
}
