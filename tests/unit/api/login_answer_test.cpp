#include "services/api/login_answer.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Json = nlohmann::ordered_json;

TEST(LoginAnswer, ReadsEveryShapeOfTheSignInAnswerOnce)
{
    const Json user = {{"name", "Anna Beispiel"}, {"mitgliedernummer", "M12345"}};
    const struct
    {
        const char *name;
        Json answer;
        std::optional<QString> token;
        std::optional<QString> requestToken;
        bool success;
        bool autoApproved;
        bool hasUser;
        bool canSignIn;
    } cases[] = {
        {"approved at once under data",
         {{"success", true}, {"data", {{"auto_approved", true}, {"token", "t"}, {"user", user}}}},
         QStringLiteral("t"),
         std::nullopt,
         true,
         true,
         true,
         true},
        {"approved at once at the top level, lenient flags",
         {{"success", 1}, {"auto_approved", "true"}, {"token", "t"}, {"user", user}},
         QStringLiteral("t"),
         std::nullopt,
         true,
         true,
         true,
         true},
        {"waiting for the board",
         {{"success", true}, {"data", {{"request_token", "rq"}, {"member_name", "Anna"}}}},
         std::nullopt,
         QStringLiteral("rq"),
         true,
         false,
         false,
         false},
        {"refused",
         {{"success", false}, {"message", "gesperrt"}},
         std::nullopt,
         std::nullopt,
         false,
         false,
         false,
         false},
        {"no token",
         {{"success", true}, {"auto_approved", true}, {"user", user}},
         std::nullopt,
         std::nullopt,
         true,
         true,
         true,
         false},
        {"an empty token",
         {{"success", true}, {"auto_approved", true}, {"token", ""}, {"user", user}},
         QString(),
         std::nullopt,
         true,
         true,
         true,
         false},
        {"a user without member number",
         {{"success", true}, {"auto_approved", true}, {"token", "t"}, {"user", {{"name", "A"}}}},
         QStringLiteral("t"),
         std::nullopt,
         true,
         true,
         true,
         false},
        {"a user that is no object",
         {{"success", true}, {"auto_approved", true}, {"token", "t"}, {"user", "Anna"}},
         QStringLiteral("t"),
         std::nullopt,
         true,
         true,
         false,
         false},
        {"not an object at all", Json::array(), std::nullopt, std::nullopt, false, false, false,
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const LoginAnswer answer = LoginAnswer::read(c.answer);
        EXPECT_EQ(answer.success, c.success);
        EXPECT_EQ(answer.autoApproved, c.autoApproved);
        EXPECT_EQ(answer.token, c.token);
        EXPECT_EQ(answer.hasUser, c.hasUser);
        EXPECT_EQ(answer.canSignIn(), c.canSignIn);
        EXPECT_EQ(answer.requestToken, c.requestToken);
        EXPECT_FALSE(answer.failure);
    }
}

TEST(LoginAnswer, TheMemberAndTheBoardResultKeepTheirFields)
{
    const LoginAnswer approved = LoginAnswer::read(
        {{"status", "approved"},
         {"user", {{"name", "Anna Maria Beispiel"}, {"mitgliedernummer", "m12345"}}},
         {"token", "access"},
         {"refresh_token", "refresh"},
         {"approval_token", "approval"}});
    ASSERT_TRUE(approved.user);
    EXPECT_EQ(approved.user->name, QStringLiteral("Anna Maria Beispiel"));
    EXPECT_EQ(approved.user->firstName(), QStringLiteral("Anna"));
    EXPECT_EQ(approved.user->mitgliedernummer, QStringLiteral("m12345"));
    EXPECT_EQ(approved.user->email, QString());
    EXPECT_EQ(approved.user->status, QStringLiteral("active"));
    EXPECT_EQ(approved.refreshToken, QStringLiteral("refresh"));
    EXPECT_EQ(approved.approvalToken, QStringLiteral("approval"));

    const LoginAnswer bare = LoginAnswer::read({{"success", true}, {"token", "t"}});
    EXPECT_EQ(bare.refreshToken, QString());
    EXPECT_FALSE(bare.approvalToken);
    EXPECT_FALSE(bare.message);

    const LoginAnswer failed = LoginAnswer::failed(
        ServiceFailure::fromException(std::make_exception_ptr(std::runtime_error("refused"))));
    ASSERT_TRUE(failed.failure);
    EXPECT_EQ(failed.failure->text(), QStringLiteral("refused"));
    EXPECT_FALSE(failed.success);
    EXPECT_FALSE(failed.canSignIn());
}

} // namespace
