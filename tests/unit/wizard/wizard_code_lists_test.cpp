/*
 * Pins down the lists behind the wizard's choices: residence titles, nationality words, gender,
 * marital status and parent relation. A list is checked for its exact content or its size, and
 * then for what it does with input: a code becomes a label through the texts of a ScopedCatalogue,
 * and a typed nationality becomes a citizenship bucket. A value outside a code list comes back as
 * its own label, so callers can show whatever was saved. The tests share no state; those that need
 * texts build their own catalogue before asking for a label.
 */
#include "l10n/app_localizations.h"
#include "services/wizard/wizard_citizenship_bucket.h"
#include "services/wizard/wizard_eu_eea_nationalities.h"
#include "services/wizard/wizard_gender_codes.h"
#include "services/wizard/wizard_marital_status_codes.h"
#include "services/wizard/wizard_parent_relation_codes.h"
#include "services/wizard/wizard_residence_codes.h"
#include "support/scoped_catalogue.h"

#include <gtest/gtest.h>

TEST(WizardCodeListsTest, ResidenceCodesKeepTheirOrderAndLabels)
{
    ScopedCatalogue catalogue;
    // A reference obtained through the catalogue, so the catalogue has to stay in scope for as
    // long as labels are looked up.
    const AppLocalizations &texts = *catalogue.texts();
    const std::pair<const char *, const char *> rows[] = {
        {"aufenthaltserlaubnis", "Aufenthaltserlaubnis (befristet)"},
        {"niederlassungserlaubnis", "Niederlassungserlaubnis (unbefristet)"},
        {"daueraufenthalt_eu", "Daueraufenthalt-EU"},
        {"blaue_karte_eu", "Blaue Karte EU"},
        {"asylberechtigt", "Asylberechtigt (Art. 16a GG)"},
        {"fluechtling_gfk", "Anerkannter Flüchtling (GFK § 25 Abs. 2)"},
        {"subsidiaerer_schutz", "Subsidiärer Schutz (§ 25 Abs. 2 Satz 1 Alt. 2)"},
        {"aufenthaltsgestattung", "Aufenthaltsgestattung (Asylverfahren)"},
        {"duldung", "Duldung (§ 60a)"},
        {"humanitaer", "Humanitärer Aufenthalt (§ 25 Abs. 4/5)"},
        {"sonstige", "Sonstige (bitte im Chat angeben)"},
    };
    // An assertion that stops the test, because the loop below reads eleven positions with at(i),
    // which must stay inside the list.
    ASSERT_EQ(WizardResidenceCodes::codes().size(), 11);
    for (int i = 0; i < 11; ++i) {
        // The table is UTF-8 source text. Read as Latin-1, the labels with umlauts or a paragraph
        // sign would come out garbled and no longer match.
        const QString code = QString::fromUtf8(rows[i].first);
        EXPECT_EQ(WizardResidenceCodes::codes().at(i), code);
        EXPECT_EQ(WizardResidenceCodes::residenceTitleLabel(code, texts),
                  QString::fromUtf8(rows[i].second));
    }
    // Values the page sets itself, and anything else, are their own labels.
    for (const char *other : {"deutsch", "eu_eea_freizuegigkeit", "visum", ""}) {
        EXPECT_EQ(WizardResidenceCodes::residenceTitleLabel(QString::fromUtf8(other), texts),
                  QString::fromUtf8(other));
        EXPECT_FALSE(WizardResidenceCodes::isCode(QString::fromUtf8(other)));
    }
}

// A label can mix a fixed German term with a hint from the catalogue. With the English catalogue
// the term has to stay, while the words in brackets follow the language.
TEST(WizardCodeListsTest, OnlyTheLegalNamesStayGermanInOtherLanguages)
{
    ScopedCatalogue catalogue(QStringLiteral("en"));
    const AppLocalizations &texts = *catalogue.texts();
    EXPECT_EQ(WizardResidenceCodes::residenceTitleLabel(QStringLiteral("duldung"), texts),
              QStringLiteral("Duldung (§ 60a)"));
    const QString temp =
        WizardResidenceCodes::residenceTitleLabel(QStringLiteral("aufenthaltserlaubnis"), texts);
    EXPECT_TRUE(temp.startsWith(QStringLiteral("Aufenthaltserlaubnis (")));
    // Builds the expected label from the catalogue's own hint, so a reworded translation does not
    // break the test, but a changed term or bracket does.
    EXPECT_EQ(temp, QStringLiteral("Aufenthaltserlaubnis (")
                        + texts.wizardStufe1dAufenthaltTempHint() + QStringLiteral(")"));
    // Without this check the comparison above would also pass if the English catalogue still
    // carried the German hint.
    EXPECT_NE(texts.wizardStufe1dAufenthaltTempHint(), QStringLiteral("befristet"));
}

TEST(WizardCodeListsTest, NationalitiesFallIntoTheirBuckets)
{
    // The size guards against a word being dropped or added unnoticed. The loop below keeps the
    // entries in trimmed lower case, the form that typed input such as "  Deutsch " or "DEUTSCH"
    // is matched in regardless of how it was written.
    EXPECT_EQ(WizardEuEeaNationalities::words().size(), 65);
    for (const QString &word : WizardEuEeaNationalities::words())
        EXPECT_EQ(word, word.trimmed().toLower());
    // The text is matched as a whole: "deutschland" is not German merely because it begins with
    // "deutsch", and two nationalities in one field match no entry, so "deutsch, rumänisch" lands
    // in thirdCountry in either order. Blank input gets its own bucket, none, and anything
    // unrecognised falls through to thirdCountry. Of the spellings without an umlaut,
    // "osterreichisch" is known but "oesterreichisch" is not.
    const std::pair<const char *, WizardCitizenshipBucket> cases[] = {
        {"", WizardCitizenshipBucket::none},
        {"   ", WizardCitizenshipBucket::none},
        {"deutsch", WizardCitizenshipBucket::german},
        {"  Deutsch ", WizardCitizenshipBucket::german},
        {"DEUTSCH", WizardCitizenshipBucket::german},
        {"German", WizardCitizenshipBucket::german},
        {"Österreichisch", WizardCitizenshipBucket::euEea},
        {"osterreichisch", WizardCitizenshipBucket::euEea},
        {"oesterreichisch", WizardCitizenshipBucket::thirdCountry},
        {"schweizerisch", WizardCitizenshipBucket::euEea},
        {"Swiss", WizardCitizenshipBucket::euEea},
        {"isländisch", WizardCitizenshipBucket::euEea},
        {"liechtensteinisch", WizardCitizenshipBucket::euEea},
        {"norwegian", WizardCitizenshipBucket::euEea},
        {"französisch", WizardCitizenshipBucket::euEea},
        {"deutsch, rumänisch", WizardCitizenshipBucket::thirdCountry},
        {"rumänisch, deutsch", WizardCitizenshipBucket::thirdCountry},
        {"ukrainisch", WizardCitizenshipBucket::thirdCountry},
        {"britisch", WizardCitizenshipBucket::thirdCountry},
        {"deutschland", WizardCitizenshipBucket::thirdCountry},
    };
    for (const auto &[text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(wizardCitizenshipBucket(QString::fromUtf8(text)), expected);
    }
    // German is kept out of the EU/EEA words, so the two buckets cannot both claim it.
    EXPECT_FALSE(WizardEuEeaNationalities::contains(QStringLiteral("deutsch")));
    EXPECT_EQ(wizardCitizenshipBucketName(WizardCitizenshipBucket::none), QStringLiteral("none"));
    EXPECT_EQ(wizardCitizenshipBucketName(WizardCitizenshipBucket::german),
              QStringLiteral("german"));
    // The names are strings of their own and not the enumerator names: euEea becomes "eu_eea" and
    // thirdCountry becomes "third".
    EXPECT_EQ(wizardCitizenshipBucketName(WizardCitizenshipBucket::euEea),
              QStringLiteral("eu_eea"));
    EXPECT_EQ(wizardCitizenshipBucketName(WizardCitizenshipBucket::thirdCountry),
              QStringLiteral("third"));
}

TEST(WizardCodeListsTest, ChoiceCodesKeepTheirOrderAndLabelUnknownCodesAsThemselves)
{
    ScopedCatalogue catalogue;
    const AppLocalizations &texts = *catalogue.texts();
    // The extra parentheses are needed because the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces. Comparing whole lists checks order and size at
    // once.
    EXPECT_EQ(WizardGenderCodes::codes(),
              (QStringList{QStringLiteral("maennlich"), QStringLiteral("weiblich"),
                           QStringLiteral("divers"), QStringLiteral("keine_angabe")}));
    EXPECT_EQ(WizardMaritalStatusCodes::codes(),
              (QStringList{QStringLiteral("ledig"), QStringLiteral("verheiratet"),
                           QStringLiteral("geschieden"), QStringLiteral("verwitwet")}));
    EXPECT_EQ(WizardParentRelationCodes::codes(),
              (QStringList{QStringLiteral("mutter"), QStringLiteral("vater"),
                           QStringLiteral("sorgeberechtigter"), QStringLiteral("andere")}));
    EXPECT_EQ(WizardGenderCodes::label(QStringLiteral("maennlich"), texts),
              QStringLiteral("Männlich"));
    EXPECT_EQ(WizardGenderCodes::label(QStringLiteral("keine_angabe"), texts),
              QStringLiteral("Keine Angabe"));
    EXPECT_EQ(WizardMaritalStatusCodes::label(QStringLiteral("verwitwet"), texts),
              QStringLiteral("Verwitwet"));
    EXPECT_EQ(WizardParentRelationCodes::label(QStringLiteral("andere"), texts),
              QStringLiteral("Andere/r Erziehungsberechtigte/r"));
    EXPECT_EQ(WizardGenderCodes::label(QStringLiteral("x"), texts), QStringLiteral("x"));
    EXPECT_EQ(WizardMaritalStatusCodes::label(QStringLiteral("Ledig"), texts),
              QStringLiteral("Ledig"));
    EXPECT_EQ(WizardParentRelationCodes::label(QStringLiteral("onkel"), texts),
              QStringLiteral("onkel"));
}
