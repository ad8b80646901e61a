#include "services/api/member_session_list.h"
#include "services/api/profile_answer.h"
#include "services/api/profile_record.h"

#include <gtest/gtest.h>

#include <optional>

using Json = nlohmann::ordered_json;

// Every profile reader agrees on what accepts: "success" true or 1 (also written as text);
// anything else is a refusal carrying the server's non-empty "message".
TEST(ProfileAnswers, TrueOrOneAcceptsAndARefusalCarriesTheMessage)
{
    const struct
    {
        const char *answer;
        bool refused;
        std::optional<QString> message;
    } cases[] = {
        {R"({"success":true})", false, std::nullopt},
        {R"({"success":1})", false, std::nullopt},
        {R"({"success":"true"})", false, std::nullopt},
        {R"({"success":2})", true, std::nullopt},
        {R"({"success":"yes","message":"x"})", true, QStringLiteral("x")},
        {R"({"success":false,"message":"Sitzung abgelaufen"})", true,
         QStringLiteral("Sitzung abgelaufen")},
        {R"({"success":false,"message":""})", true, std::nullopt},
        {R"({"message":"kein success"})", true, QStringLiteral("kein success")},
        {R"([])", true, std::nullopt},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.answer);
        const Json answer = Json::parse(row.answer);
        const auto profile = ProfileRecord::read(answer);
        const auto sessions = MemberSessionList::read(answer);
        const auto devices = ProfileAnswer::devices(answer);
        const auto done = ProfileAnswer::done(answer);
        EXPECT_EQ(profile.refused(), row.refused);
        EXPECT_EQ(sessions.refused(), row.refused);
        EXPECT_EQ(devices.refused(), row.refused);
        EXPECT_EQ(done.refused(), row.refused);
        EXPECT_EQ(profile.refusalMessage(), row.message);
        EXPECT_EQ(sessions.refusalMessage(), row.message);
        EXPECT_EQ(devices.refusalMessage(), row.message);
        EXPECT_EQ(done.refusalMessage(), row.message);
        if (row.refused) {
            // The raw text names the refusal even when the server gave no message.
            EXPECT_EQ(done.failure().text(), row.message.value_or(QStringLiteral("refused")));
            EXPECT_EQ(done.failure().kind(), ServiceFailure::Kind::Refused);
        }
    }
}

TEST(ProfileAnswers, ThePersonalDataComesFromTheTopLevelElseFromData)
{
    const struct
    {
        const char *answer;
        QString vorname;
        QString plz;
        QString telefonFix;
    } cases[] = {
        {R"({"success":true,"vorname":"Ada","plz":"10115","telefon_fix":"030 1"})",
         QStringLiteral("Ada"), QStringLiteral("10115"), QStringLiteral("030 1")},
        {R"({"success":true,"data":{"vorname":"Bea","plz":20095}})", QStringLiteral("Bea"),
         QStringLiteral("20095"), QString()},
        {R"({"success":true,"vorname":"Top","data":{"vorname":"Unten"}})", QStringLiteral("Top"),
         QString(), QString()},
        {R"({"success":true,"vorname":null,"plz":[1]})", QString(), QString(), QString()},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.answer);
        const auto profile = ProfileRecord::read(Json::parse(row.answer));
        ASSERT_TRUE(profile.ok());
        EXPECT_EQ(profile->personalData.vorname, row.vorname);
        EXPECT_EQ(profile->personalData.plz, row.plz);
        EXPECT_EQ(profile->personalData.telefonFix, row.telefonFix);
    }
}

TEST(ProfileAnswers, SessionsAndTheirTotalAndDevicesFromAnAcceptedAnswer)
{
    const struct
    {
        const char *answer;
        int sessions;
        int total;
        int devices;
    } cases[] = {
        {R"({"success":true})", 0, 0, 0},
        {R"({"success":true,"sessions":[{"id":"4"},{"id":"5"}],"total_sessions":7})", 2, 7, 0},
        {R"({"success":true,"sessions":{"id":"4"},"total_sessions":"x"})", 0, 0, 0},
        {R"({"success":1,"devices":[{"device_name":"Pixel"},{}]})", 0, 0, 2},
        {R"({"success":true,"devices":"none"})", 0, 0, 0},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.answer);
        const Json answer = Json::parse(row.answer);
        const auto sessions = MemberSessionList::read(answer);
        const auto devices = ProfileAnswer::devices(answer);
        ASSERT_TRUE(sessions.ok());
        ASSERT_TRUE(devices.ok());
        EXPECT_EQ(sessions->sessions.size(), row.sessions);
        EXPECT_EQ(sessions->total, row.total);
        EXPECT_EQ(devices->size(), row.devices);
    }
}
