#include "services/api/login_answer.h"

#include "services/net/api_result.h"

QString LoginMember::firstName() const
{
    const qsizetype blank = name.indexOf(QLatin1Char(' '));
    return blank < 0 ? name : name.left(blank);
}

LoginAnswer LoginAnswer::read(const nlohmann::ordered_json &answer)
{
    LoginAnswer read;
    read.success = ApiResult::isSuccess(answer);
    read.message = ApiResult::text(answer, "message");
    const nlohmann::ordered_json *nested = ApiResult::object(answer, "data");
    const nlohmann::ordered_json &payload = nested ? *nested : answer;

    read.autoApproved = ApiResult::flag(payload, "auto_approved");
    read.token = ApiResult::text(payload, "token");
    read.refreshToken = ApiResult::textOr(payload, "refresh_token");
    read.requestToken = ApiResult::text(payload, "request_token");
    read.memberName = ApiResult::text(payload, "member_name");
    read.approvalToken = ApiResult::text(payload, "approval_token");
    if (const nlohmann::ordered_json *user = ApiResult::object(payload, "user")) {
        read.hasUser = true;
        const auto name = ApiResult::text(*user, "name");
        const auto number = ApiResult::text(*user, "mitgliedernummer");
        if (name && number && !number->isEmpty()) {
            read.user = LoginMember{*name, *number, ApiResult::textOr(*user, "email"),
                                    ApiResult::textOr(*user, "status", QStringLiteral("active"))};
        }
    }
    return read;
}

LoginAnswer LoginAnswer::failed(ServiceFailure failure)
{
    LoginAnswer answer;
    answer.failure = std::move(failure);
    return answer;
}
