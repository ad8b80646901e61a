#include "services/api/profile_record.h"

#include "services/api/profile_answer.h"

ServiceAnswer<ProfileRecord> ProfileRecord::read(const nlohmann::ordered_json &answer)
{
    const std::optional<ProfileAccount> account = ProfileAccount::fromAnswer(answer);
    if (!account)
        return ProfileAnswer::refusal(answer);
    return ProfileRecord{*account, ProfilePersonalData::read(answer)};
}
