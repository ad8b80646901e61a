#include "services/api/approval_status.h"

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

TEST(ApprovalStatusReading, TheStatusFromTheTopLevelElseFromDataAndTheApprovedSignIn)
{
    using State = ApprovalStatus::State;
    const struct
    {
        const char *answer;
        State state;
        std::optional<QString> token;
    } cases[] = {
        {R"({"status":"pending"})", State::Waiting, std::nullopt},
        {R"({"status":"denied"})", State::Denied, std::nullopt},
        {R"({"data":{"status":"expired"}})", State::Expired, std::nullopt},
        {R"({"status":"approved","data":{"token":"t-1"}})", State::Approved, QStringLiteral("t-1")},
        {R"({"data":{"status":"approved","token":"t-2"}})", State::Approved, QStringLiteral("t-2")},
        {R"({"status":"Approved"})", State::Waiting, std::nullopt},
        {R"({"status":1})", State::Waiting, std::nullopt},
        {R"({"success":false,"message":"Check failed"})", State::Waiting, std::nullopt},
        {R"([])", State::Waiting, std::nullopt},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.answer);
        const ApprovalStatus read = ApprovalStatus::read(Json::parse(row.answer));
        EXPECT_EQ(read.state, row.state);
        EXPECT_EQ(read.result.token, row.token);
    }
}
