#include "services/api/profile_answer.h"

#include "services/net/api_result.h"

ServiceFailure ProfileAnswer::refusal(const nlohmann::ordered_json &answer)
{
    const QString message = ApiResult::textOr(answer, "message");
    return ServiceFailure::refused(message.isEmpty() ? std::nullopt
                                                     : std::optional<QString>(message));
}

ServiceAnswer<void> ProfileAnswer::done(const nlohmann::ordered_json &answer)
{
    if (!ApiResult::isSuccess(answer))
        return refusal(answer);
    return {};
}

ServiceAnswer<QList<MemberDevice>> ProfileAnswer::devices(const nlohmann::ordered_json &answer)
{
    if (!ApiResult::isSuccess(answer))
        return refusal(answer);
    return MemberDevice::listFrom(answer);
}
