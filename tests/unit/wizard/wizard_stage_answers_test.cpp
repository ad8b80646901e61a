#include "services/wizard/wizard_data.h"
#include "services/wizard/wizard_stage_answers.h"

#include <gtest/gtest.h>

using StageAnswersJson = WizardStageAnswers::Json;

// What a stage saves goes out with its keys in the order the stage set them, each with its own
// type; a key set again keeps its place.
TEST(WizardStageAnswers, KeysInTheirOrderWithTheirTypes)
{
    WizardStageAnswers saved;
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_EQ(saved.dump(), "{}");
    saved.setText("zahlungsmethode", QStringLiteral("überweisung"));
    saved.setNumber("zahlungstag", 15);
    saved.setFlag("scrolled_to_end", false);
    saved.setText("zahlungsmethode", QStringLiteral("dauerauftrag"));
    EXPECT_FALSE(saved.isEmpty());
    EXPECT_EQ(saved.dump(),
              R"({"zahlungsmethode":"dauerauftrag","zahlungstag":15,"scrolled_to_end":false})");
}

TEST(WizardStageAnswers, OnlyAnObjectCarriesAnswers)
{
    struct Case
    {
        const char *name;
        StageAnswersJson object;
        const char *dump;
    };
    const Case cases[] = {
        {"object", StageAnswersJson{{"ort", "Köln"}}, R"({"ort":"Köln"})"},
        {"empty object", StageAnswersJson::object(), "{}"},
        {"array", StageAnswersJson::array({1, 2}), "{}"},
        {"text", "ort", "{}"},
        {"null", nullptr, "{}"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WizardStageAnswers(c.object).dump(), c.dump);
    }
    EXPECT_EQ(WizardStageAnswers(StageAnswersJson{{"ort", "Köln"}}),
              WizardStageAnswers(StageAnswersJson{{"ort", "Köln"}}));
    EXPECT_FALSE(WizardStageAnswers(StageAnswersJson{{"ort", "Köln"}})
                 == WizardStageAnswers(StageAnswersJson{{"ort", "Bonn"}}));
}

// What a stage saved replaces the keys it saved and keeps the others.
TEST(WizardStageAnswers, MergedOverTheKnownAnswers)
{
    WizardData data;
    data.answers = StageAnswersJson{{"vorname", "Erika"}, {"ort", "Bonn"}};
    WizardStageAnswers saved;
    saved.setText("ort", QStringLiteral("Köln"));
    saved.setNumber("plz", 50667);
    data.merge(saved);
    EXPECT_EQ(data.answers.dump(), R"({"vorname":"Erika","ort":"Köln","plz":50667})");
}

// A document stage counts as accepted when its field holds the number 1, true or the text "1".
TEST(WizardStageAnswers, ASavedAcceptance)
{
    struct Case
    {
        const char *name;
        StageAnswersJson value;
        bool accepted;
    };
    const Case cases[] = {
        {"number one", 1, true},   {"real one", 1.0, true},
        {"true", true, true},      {"text one", "1", true},
        {"number zero", 0, false}, {"false", false, false},
        {"text yes", "ja", false}, {"text zero", "0", false},
        {"null", nullptr, false},  {"object", StageAnswersJson::object(), false},
        {"number two", 2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WizardData data;
        data.answers = StageAnswersJson{{"satzung_read", c.value}};
        EXPECT_EQ(data.isAccepted(QStringLiteral("satzung_read")), c.accepted);
    }
    EXPECT_FALSE(WizardData().isAccepted(QStringLiteral("satzung_read")));
}
