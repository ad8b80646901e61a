/*
 * Checks how the support status answer becomes the online flag, admin name and idle seconds of the
 * chat header. Each JSON body is read and folded by describe into one short string, so a single
 * comparison covers all three fields.
 */
#include "services/chat/support_status.h"

#include <gtest/gtest.h>

namespace support_status_test {

// "-" for a missing answer; else online, name and seconds ("?" for none).
std::string describe(const char *body)
{
    const auto status = SupportStatus::read(SupportStatus::Json::parse(body));
    // A refused answer or one that is no object gives no status at all, which differs from
    // "offline".
    if (!status)
        return "-";
    return std::string(status->anyOnline ? "online " : "offline ")
           + (status->adminName ? status->adminName->toStdString() : "?") + " "
           + (status->secondsSinceActive ? std::to_string(*status->secondsSinceActive) : "?");
}

TEST(SupportStatusTest, AnswersAreReadForTheChatHeader)
{
    struct Case
    {
        const char *body;
        const char *expected;
    };
    // While online, the first listed admin gives the name and no seconds are set. A list element
    // that is no object still yields "Support", but an object in place of the list yields no name.
    // The text "90" is read as a number.
    const Case cases[] = {
        {R"({"success":false,"any_online":true})", "-"},
        {R"([1,2])", "-"},
        {R"({"success":true})", "offline ? ?"},
        {R"({"success":true,"any_online":true,"online_admins":[{"name":"Eva"},{"name":"Jo"}]})",
         "online Eva ?"},
        {R"({"success":true,"any_online":true,"online_admins":[]})", "online ? ?"},
        {R"({"success":true,"any_online":true,"online_admins":[7]})", "online Support ?"},
        {R"({"success":true,"any_online":true,"online_admins":{"name":"Eva"}})", "online ? ?"},
        // Only JSON true is online; the recent admin then counts.
        {R"({"success":true,"any_online":1,"online_admins":[{"name":"Eva"}],
             "most_recent_admin":{"name":"Jo","seconds_since_active":"90"}})",
         "offline Jo 90"},
        {R"({"success":true,"any_online":false,"most_recent_admin":{"name":null}})",
         "offline Support ?"},
        {R"({"success":true,"any_online":false,"most_recent_admin":[{"name":"Jo"}]})",
         "offline ? ?"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(describe(c.body), c.expected) << c.body;
}

} // namespace support_status_test
