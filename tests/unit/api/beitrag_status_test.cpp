#include "services/api/beitrag_status.h"

#include <gtest/gtest.h>

namespace beitrag_status_test {

struct Case
{
    const char *answer;
    std::optional<BeitragStatus> expected;
};

} // namespace beitrag_status_test

using namespace beitrag_status_test;

TEST(BeitragStatusTest, TheProfileAnswerGivesFeeAndPaymentDay)
{
    const Case cases[] = {
        {R"({"success":true,"beitrag_bezahlt":true,"beitrag_jahr":2024,"zahlungstag":"15",)"
         R"("zahlungsmethode":"sepa_lastschrift"})",
         BeitragStatus{true, 2024, 15, QStringLiteral("sepa_lastschrift")}},
        // Missing fields: unpaid, this year, no day, no method.
        {R"({"success":true})", BeitragStatus{false, 2025, std::nullopt, std::nullopt}},
        {R"({"success":true,"zahlungstag":3,"beitrag_jahr":"2023"})",
         BeitragStatus{false, 2023, 3, std::nullopt}},
        {R"({"success":true,"zahlungstag":"am Monatsende"})",
         BeitragStatus{false, 2025, std::nullopt, std::nullopt}},
        {R"({"success":false,"beitrag_bezahlt":true})", std::nullopt},
        {R"({"message":"Nicht angemeldet"})", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        const auto read = BeitragStatus::fromProfile(nlohmann::ordered_json::parse(c.answer), 2025);
        ASSERT_EQ(read.has_value(), c.expected.has_value());
        if (!read)
            continue;
        EXPECT_EQ(read->bezahlt, c.expected->bezahlt);
        EXPECT_EQ(read->jahr, c.expected->jahr);
        EXPECT_EQ(read->zahlungstag, c.expected->zahlungstag);
        EXPECT_EQ(read->zahlungsmethode, c.expected->zahlungsmethode);
    }
}
