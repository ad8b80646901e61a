#include "services/net/api_result.h"

#include <gtest/gtest.h>

#include <limits>

// The server sends counts and flags in more than one form; screens read them through ApiResult.
TEST(ApiResult, ReadsTheLenientFormsTheServerSends)
{
    const auto map = ApiResult::Map::parse(R"({
        "success": 1, "count": 3, "count_text": " 12 ", "count_float": 4.0, "count_half": 4.5,
        "count_word": "zwölf", "flag_true": true, "flag_one": "1", "flag_text": "true",
        "flag_zero": 0, "flag_no": "false", "name": "Erika", "number_as_name": 1001,
        "nothing": null, "list": [1], "data": {"stats": {"total": 2}, "name": "inner"}
    })");

    EXPECT_TRUE(ApiResult::isSuccess(map));
    EXPECT_FALSE(ApiResult::isSuccess(ApiResult::Map::parse(R"({"success":"yes"})")));
    EXPECT_FALSE(ApiResult::isSuccess(ApiResult::Map::parse("[true]")));

    const struct
    {
        const char *key;
        std::optional<qint64> expected;
    } integers[] = {{"count", 3},
                    {"count_text", 12},
                    {"count_float", 4},
                    {"count_half", std::nullopt},
                    {"count_word", std::nullopt},
                    {"nothing", std::nullopt},
                    {"absent", std::nullopt},
                    {"list", std::nullopt}};
    for (const auto &row : integers)
        EXPECT_EQ(ApiResult::integer(map, row.key), row.expected) << row.key;

    for (const char *key : {"flag_true", "flag_one", "flag_text", "success"})
        EXPECT_TRUE(ApiResult::flag(map, key)) << key;
    for (const char *key : {"flag_zero", "flag_no", "nothing", "absent", "name"})
        EXPECT_FALSE(ApiResult::flag(map, key)) << key;

    EXPECT_EQ(ApiResult::text(map, "name"), std::optional<QString>(QStringLiteral("Erika")));
    EXPECT_EQ(ApiResult::text(map, "number_as_name"),
              std::optional<QString>(QStringLiteral("1001")));
    EXPECT_FALSE(ApiResult::text(map, "nothing"));
    EXPECT_FALSE(ApiResult::text(map, "list"));
    EXPECT_EQ(ApiResult::textOr(map, "absent", QStringLiteral("-")), QStringLiteral("-"));

    // The payload at the top wins over the one under "data".
    EXPECT_EQ(*ApiResult::payload(map, "name"), "Erika");
    ASSERT_NE(ApiResult::payload(map, "stats"), nullptr);
    EXPECT_EQ(ApiResult::integer(*ApiResult::payload(map, "stats"), "total"), 2);
    EXPECT_EQ(ApiResult::payload(map, "absent"), nullptr);
    EXPECT_NE(ApiResult::list(map, "list"), nullptr);
    EXPECT_EQ(ApiResult::list(map, "data"), nullptr);
    EXPECT_NE(ApiResult::object(map, "data"), nullptr);
}

// A float taken for a whole number: cut towards zero, and nothing where converting it would be
// undefined.
TEST(ApiResult, TruncatedStopsAtSixtyFourBits)
{
    const struct
    {
        double number;
        std::optional<qint64> expected;
    } cases[] = {{100.9, 100},
                 {-100.9, -100},
                 {0x1p62, qint64(1) << 62},
                 {-0x1p63 + 1024, -(qint64(1) << 62) * 2 + 1024},
                 {0x1p63, std::nullopt},
                 {-0x1p63, std::nullopt},
                 {1.00666e35, std::nullopt},
                 {std::numeric_limits<double>::infinity(), std::nullopt},
                 {std::numeric_limits<double>::quiet_NaN(), std::nullopt}};
    for (const auto &c : cases)
        EXPECT_EQ(ApiResult::truncated(c.number), c.expected) << c.number;
    EXPECT_EQ(ApiResult::integer(ApiResult::Map::parse(R"({"n":1e300})"), "n"), std::nullopt);
}

TEST(ApiResult, MessageFallsBackToTheErrorText)
{
    EXPECT_EQ(ApiResult::message(ApiResult::Map::parse(R"({"message":"Nein","error":"x"})")),
              QStringLiteral("Nein"));
    EXPECT_EQ(ApiResult::message(ApiResult::Map::parse(R"({"error":"Failed to load"})")),
              QStringLiteral("Failed to load"));
    EXPECT_EQ(ApiResult::message(ApiResult::Map::parse("{}")), QString());
}
