#include "services/updates/changelog_answer.h"
#include "services/updates/changelog_version.h"

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

TEST(ChangelogVersionReading, OnlyAnEntryWithEveryFieldOfItsTypeIsAVersion)
{
    const char *valid = R"({"version":"1.5.0","build_number":10500,"release_date":"2025-03-05",)"
                        R"("title":"T","changes":[{"category":"Security","items":["A","B"]},)"
                        R"({"category":"Features","items":[]}]})";
    const auto read = ChangelogVersion::read(Json::parse(valid));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->version, QStringLiteral("1.5.0"));
    EXPECT_EQ(read->buildNumber, 10500);
    EXPECT_EQ(read->releaseDate, QStringLiteral("2025-03-05"));
    EXPECT_EQ(read->title, QStringLiteral("T"));
    ASSERT_EQ(read->changes.size(), 2);
    EXPECT_EQ(read->changes[0].label, QStringLiteral("Security"));
    EXPECT_EQ(read->changes[0].items, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_TRUE(read->changes[1].items.isEmpty());

    for (const char *broken : {
             R"([])",
             R"({"version":"1","build_number":"1","release_date":"d","title":"t","changes":[]})",
             R"({"version":"1","build_number":1.5,"release_date":"d","title":"t","changes":[]})",
             R"({"version":1,"build_number":1,"release_date":"d","title":"t","changes":[]})",
             R"({"version":"1","build_number":1,"release_date":"d","changes":[]})",
             R"({"version":"1","build_number":1,"release_date":"d","title":"t","changes":{}})",
             R"({"version":"1","build_number":1,"release_date":"d","title":"t",)"
             R"("changes":[{"category":"c","items":["a",2]}]})",
             R"({"version":"1","build_number":1,"release_date":"d","title":"t",)"
             R"("changes":[{"items":["a"]}]})",
         }) {
        EXPECT_FALSE(ChangelogVersion::read(Json::parse(broken))) << broken;
    }
}

TEST(ChangelogVersionReading, TheServiceAnswerIsTheListARefusalOrAFormatFailure)
{
    const struct
    {
        const char *json;
        bool ok;
        std::optional<ServiceFailure::Kind> kind;
        QString text;
    } cases[] = {
        {R"({"versions":[{"version":"1"}]})", true, std::nullopt, QString()},
        {R"({"success":false,"error":"Wartung"})", false, ServiceFailure::Kind::Refused,
         QStringLiteral("Wartung")},
        {R"({"success":false,"error":""})", false, ServiceFailure::Kind::Refused,
         QStringLiteral("refused")},
        {R"({"versions":{}})", false, ServiceFailure::Kind::Format,
         QStringLiteral("\"versions\" is not a list")},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.json);
        const auto answer = ChangelogAnswer::answerOf(Json::parse(row.json));
        ASSERT_EQ(answer.ok(), row.ok);
        if (row.ok) {
            // The entry no card can show is kept as a gap, so the list shows its placeholder.
            ASSERT_EQ(answer->versions.size(), 1);
            EXPECT_FALSE(answer->versions[0]);
            continue;
        }
        EXPECT_EQ(answer.failure().kind(), *row.kind);
        EXPECT_EQ(answer.failure().text(), row.text);
    }
}
