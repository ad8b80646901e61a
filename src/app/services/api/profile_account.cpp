#include "services/api/profile_account.h"

#include "services/net/api_result.h"

std::optional<ProfileAccount> ProfileAccount::fromAnswer(const nlohmann::ordered_json &answer)
{
    if (!ApiResult::isSuccess(answer))
        return std::nullopt;
    const nlohmann::ordered_json *data = ApiResult::object(answer, "data");
    const nlohmann::ordered_json &payload = data ? *data : answer;
    ProfileAccount account;
    account.createdAt = ApiResult::text(payload, "created_at");
    account.lastLogin = ApiResult::text(payload, "last_login");
    account.deactivatedAt = ApiResult::text(payload, "deactivated_at");
    account.deactivationReason = ApiResult::text(payload, "deactivation_reason");
    account.role = ApiResult::text(payload, "role");
    account.name = ApiResult::text(payload, "name");
    account.email = ApiResult::text(payload, "email");
    return account;
}
