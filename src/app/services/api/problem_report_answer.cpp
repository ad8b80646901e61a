#include "services/api/problem_report_answer.h"

ServiceAnswer<void> ProblemReportAnswer::read(const nlohmann::ordered_json &answer)
{
    if (!answer.is_object())
        return ServiceFailure::refused();
    const auto success = answer.find("success");
    if (success == answer.end() || !success->is_boolean() || !success->get<bool>())
        return ServiceFailure::refused();
    return {};
}
