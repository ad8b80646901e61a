#include "services/api/member_session_list.h"

#include "services/api/profile_answer.h"
#include "services/net/api_result.h"

ServiceAnswer<MemberSessionList> MemberSessionList::read(const nlohmann::ordered_json &answer)
{
    if (!ApiResult::isSuccess(answer))
        return ProfileAnswer::refusal(answer);
    MemberSessionList list;
    list.sessions = MemberSession::listFrom(answer);
    list.total = int(ApiResult::integer(answer, "total_sessions").value_or(0));
    return list;
}
