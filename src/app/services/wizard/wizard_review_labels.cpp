/*
 * Translates the codes of saved answers, and the stage numbers, into the wording of the review
 * sheet. Each method stands alone and keeps no state apart from one constant table of residence
 * titles. Texts come either from the passed catalogue, and so follow its language, or from fixed
 * German literals. The lookups by code compare exactly and hand back an unmatched code, so a new
 * or misspelt code shows up raw on the sheet instead of leaving a gap.
 */
#include "services/wizard/wizard_review_labels.h"

#include "l10n/app_localizations.h"

#include <QHash>

QString WizardReviewLabels::stufeTitle(int stufe, const AppLocalizations &texts)
{
    // Stage 1 has several parts in the wizard but one row here, which carries the title of part
    // 1a.
    switch (stufe) {
    case 1:
        return texts.wizardStufe1aTitle();
    case 2:
        return texts.wizardStufe2Title();
    case 3:
        return texts.wizardStufe3Title();
    case 4:
        return texts.wizardStufe4Title();
    case 5:
        return texts.wizardStufe5Title();
    // The documents' names stay German in every language: they name the German texts.
    case 6:
        return QStringLiteral("Satzung");
    case 7:
        return QStringLiteral("Datenschutzerklärung");
    case 8:
        return QStringLiteral("Widerrufsbelehrung");
    default:
        // Keeps the row readable for a number without a title: 9 gives "Stufe 9", 0 gives "Stufe
        // 0".
        return QStringLiteral("Stufe ") + QString::number(stufe);
    }
}

QString WizardReviewLabels::mitgliedschaftsbeginn(const QString &code,
                                                  const AppLocalizations &texts)
{
    // Only the kind of start is named; for "anderes_datum" the chosen date is not part of this
    // label.
    if (code == QLatin1String("ab_verifizierung"))
        return texts.wizardFinalStufeBeginAtVerification();
    if (code == QLatin1String("gruendungsdatum"))
        return texts.wizardFinalStufeBeginAtFoundation();
    if (code == QLatin1String("anderes_datum"))
        return texts.wizardFinalStufeBeginAtCustom();
    return code;
}

// Takes the catalogue's payMethod texts, not the card titles that WizardPaymentMethod::title()
// returns, so a change to one wording does not reach the other. An unknown code comes back as
// itself here, where title() returns an empty text.
QString WizardReviewLabels::zahlungsmethode(const QString &code, const AppLocalizations &texts)
{
    if (code == QLatin1String("ueberweisung"))
        return texts.payMethod_ueberweisung();
    if (code == QLatin1String("sepa_lastschrift"))
        return QStringLiteral("SEPA-Lastschrift");
    if (code == QLatin1String("dauerauftrag"))
        return texts.payMethod_dauerauftrag();
    return code;
}

QString WizardReviewLabels::finanzielleSituation(const QString &code, const AppLocalizations &texts)
{
    // The benefits keep their German legal names in every language.
    if (code == QLatin1String("buergergeld"))
        return QStringLiteral("Bürgergeld (SGB II)");
    if (code == QLatin1String("sozialamt"))
        return QStringLiteral("Sozialamt (SGB XII)");
    if (code == QLatin1String("alg1"))
        return QStringLiteral("Arbeitslosengeld I");
    if (code == QLatin1String("krankengeld"))
        return QStringLiteral("Krankengeld");
    // "nein" is an answer and not a benefit, so its label is translated, unlike the four above.
    if (code == QLatin1String("nein"))
        return texts.wizardFinalStufeNotExempt();
    return code;
}

// Uses the memberType texts instead of the wizard card titles, so both sets need an entry when a
// kind of membership is added.
QString WizardReviewLabels::mitgliedsart(const QString &code, const AppLocalizations &texts)
{
    if (code == QLatin1String("ordentlich"))
        return texts.memberType_ordentlich();
    if (code == QLatin1String("foerdermitglied"))
        return texts.memberType_foerder();
    if (code == QLatin1String("ehrenmitglied"))
        return texts.memberType_ehren();
    return code;
}

// Shares the catalogue texts of stage 1c, so the review shows the same words as that stage's
// entries.
QString WizardReviewLabels::geschlecht(const QString &code, const AppLocalizations &texts)
{
    if (code == QLatin1String("maennlich"))
        return texts.wizardStufe1cGeschlechtMaennlich();
    if (code == QLatin1String("weiblich"))
        return texts.wizardStufe1cGeschlechtWeiblich();
    if (code == QLatin1String("divers"))
        return texts.wizardStufe1cGeschlechtDivers();
    return code;
}

// The comparison is case-sensitive: "ledig" is translated, while "Ledig" comes back as it is.
QString WizardReviewLabels::familienstand(const QString &code, const AppLocalizations &texts)
{
    if (code == QLatin1String("ledig"))
        return texts.wizardStufe1cFamilienstandLedig();
    if (code == QLatin1String("verheiratet"))
        return texts.wizardStufe1cFamilienstandVerheiratet();
    if (code == QLatin1String("geschieden"))
        return texts.wizardStufe1cFamilienstandGeschieden();
    if (code == QLatin1String("verwitwet"))
        return texts.wizardStufe1cFamilienstandVerwitwet();
    return code;
}

QString WizardReviewLabels::aufenthaltsstatus(const QString &code, const AppLocalizations &texts)
{
    // German legal titles, the same in every language.
    static const QHash<QString, QString> fixed{
        {QStringLiteral("daueraufenthalt_eu"), QStringLiteral("Daueraufenthalt-EU")},
        {QStringLiteral("blaue_karte_eu"), QStringLiteral("Blaue Karte EU")},
        {QStringLiteral("asylberechtigt"), QStringLiteral("Asylberechtigt (Art. 16a GG)")},
        {QStringLiteral("fluechtling_gfk"),
         QStringLiteral("Anerkannter Flüchtling (GFK § 25 Abs. 2)")},
        {QStringLiteral("subsidiaerer_schutz"), QStringLiteral("Subsidiärer Schutz")},
        {QStringLiteral("duldung"), QStringLiteral("Duldung (§ 60a)")},
        {QStringLiteral("humanitaer"), QStringLiteral("Humanitärer Aufenthalt (§ 25 Abs. 4/5)")},
    };
    // Codes whose label depends on the language are tested one by one, as the shared table is
    // built once and could not follow a change of language.
    if (code == QLatin1String("deutsch"))
        return texts.wizardStufe1dAufenthaltGerman();
    if (code == QLatin1String("eu_eea_freizuegigkeit"))
        return texts.wizardStufe1dAufenthaltEuEea();
    // Only the bracketed hint is translated; the legal name before it stays German.
    if (code == QLatin1String("aufenthaltserlaubnis"))
        return QStringLiteral("Aufenthaltserlaubnis (") + texts.wizardStufe1dAufenthaltTempHint()
               + QLatin1Char(')');
    if (code == QLatin1String("niederlassungserlaubnis"))
        return QStringLiteral("Niederlassungserlaubnis (") + texts.wizardStufe1dAufenthaltPermHint()
               + QLatin1Char(')');
    if (code == QLatin1String("aufenthaltsgestattung"))
        return QStringLiteral("Aufenthaltsgestattung (")
               + texts.wizardStufe1dAufenthaltAsylumProcessHint() + QLatin1Char(')');
    if (code == QLatin1String("sonstige"))
        return texts.wizardStufe1dAufenthaltOther();
    // The code is passed as its own default, so one lookup serves both the fixed titles and the
    // unknown codes.
    return fixed.value(code, code);
}
