#include "services/api/problem_report_answer.h"

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

TEST(ProblemReportAnswerReading, SentOnlyWhenSuccessIsTheBoolTrue)
{
    const struct
    {
        const char *answer;
        bool sent;
    } cases[] = {
        {R"({"success":true})", true},
        {R"({"success":true,"message":"Danke"})", true},
        {R"({"success":false,"message":"Zu lang"})", false},
        {R"({"success":1})", false},
        {R"({"success":"true"})", false},
        {R"({"message":"ok"})", false},
        {R"([true])", false},
        {R"(null)", false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.answer);
        const ServiceAnswer<void> read = ProblemReportAnswer::read(Json::parse(row.answer));
        EXPECT_EQ(read.ok(), row.sent);
        EXPECT_EQ(read.refused(), !row.sent);
    }
}
