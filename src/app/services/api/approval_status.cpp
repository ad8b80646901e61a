#include "services/api/approval_status.h"

#include "services/net/api_result.h"

ApprovalStatus ApprovalStatus::read(const nlohmann::ordered_json &answer)
{
    ApprovalStatus read;
    const ApiResult::Map *status = ApiResult::payload(answer, "status");
    if (!status || !status->is_string())
        return read;
    const std::string &text = status->get_ref<const std::string &>();
    if (text == "approved") {
        read.state = State::Approved;
        read.result = LoginAnswer::read(answer);
    } else if (text == "denied") {
        read.state = State::Denied;
    } else if (text == "expired") {
        read.state = State::Expired;
    }
    return read;
}
