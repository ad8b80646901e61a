/*
 * Keeps the list of residence codes, reads stored values back into codes and labels the codes for
 * display. Stored text is first compared with the known codes and only then searched for key
 * words, so a proper code never reaches the word rules. The labels are a separate chain of
 * comparisons, which a new code in the list needs as well.
 */
#include "services/wizard/wizard_residence_codes.h"

#include "l10n/app_localizations.h"

const QStringList &WizardResidenceCodes::codes()
{
    static const QStringList list{
        QStringLiteral("aufenthaltserlaubnis"),
        QStringLiteral("niederlassungserlaubnis"),
        QStringLiteral("daueraufenthalt_eu"),
        QStringLiteral("blaue_karte_eu"),
        QStringLiteral("asylberechtigt"),
        QStringLiteral("fluechtling_gfk"),
        QStringLiteral("subsidiaerer_schutz"),
        QStringLiteral("aufenthaltsgestattung"),
        QStringLiteral("duldung"),
        QStringLiteral("humanitaer"),
        QStringLiteral("sonstige"),
    };
    return list;
}

// False for "deutsch" and the EU code, which are not in the list; fromStoredText() therefore tests
// those two itself.
bool WizardResidenceCodes::isCode(const QString &code)
{
    return codes().contains(code);
}

std::optional<QString> WizardResidenceCodes::fromStoredText(const QString &stored)
{
    // Trimming and lowering come first because the codes and search words are lower case: "
    // Duldung " becomes "duldung" and is returned as a code.
    const QString s = stored.trimmed().toLower();
    if (s == QLatin1String(german) || s == QLatin1String(euEea) || isCode(s))
        return s;
    const auto has = [&s](const char *word) { return s.contains(QString::fromUtf8(word)); };
    // "unbefristet" contains "befristet", so the longer word must be ruled out here, or a
    // permanent title would be read as a temporary one.
    if (has("befristet") && !has("unbefristet"))
        return QStringLiteral("aufenthaltserlaubnis");
    if (has("unbefristet") || has("niederlassung"))
        return QStringLiteral("niederlassungserlaubnis");
    if (has("eu-bürger") || has("eu burger") || has("freizug"))
        return QString::fromLatin1(euEea);
    // The first match wins, so a text with both "asyl" and "flücht" gives "asylberechtigt"; moving
    // these tests changes how stored texts are read.
    if (has("asyl"))
        return QStringLiteral("asylberechtigt");
    if (has("flücht") || has("fluecht"))
        return QStringLiteral("fluechtling_gfk");
    if (has("subsid"))
        return QStringLiteral("subsidiaerer_schutz");
    if (has("duldung"))
        return QStringLiteral("duldung");
    return std::nullopt;
}

QString WizardResidenceCodes::residenceTitleLabel(const QString &code,
                                                  const AppLocalizations &texts)
{
    // Puts the translated hint in brackets after the German name, which is read as UTF-8.
    const auto hinted = [](const char *name, const QString &hint) {
        return QString::fromUtf8(name) + QStringLiteral(" (") + hint + QLatin1Char(')');
    };
    if (code == QLatin1String("aufenthaltserlaubnis"))
        return hinted("Aufenthaltserlaubnis", texts.wizardStufe1dAufenthaltTempHint());
    if (code == QLatin1String("niederlassungserlaubnis"))
        return hinted("Niederlassungserlaubnis", texts.wizardStufe1dAufenthaltPermHint());
    if (code == QLatin1String("daueraufenthalt_eu"))
        return QStringLiteral("Daueraufenthalt-EU");
    if (code == QLatin1String("blaue_karte_eu"))
        return QStringLiteral("Blaue Karte EU");
    if (code == QLatin1String("asylberechtigt"))
        return QStringLiteral("Asylberechtigt (Art. 16a GG)");
    if (code == QLatin1String("fluechtling_gfk"))
        return QStringLiteral("Anerkannter Flüchtling (GFK § 25 Abs. 2)");
    if (code == QLatin1String("subsidiaerer_schutz"))
        return QStringLiteral("Subsidiärer Schutz (§ 25 Abs. 2 Satz 1 Alt. 2)");
    if (code == QLatin1String("aufenthaltsgestattung"))
        return hinted("Aufenthaltsgestattung", texts.wizardStufe1dAufenthaltAsylumProcessHint());
    if (code == QLatin1String("duldung"))
        return QStringLiteral("Duldung (§ 60a)");
    if (code == QLatin1String("humanitaer"))
        return QStringLiteral("Humanitärer Aufenthalt (§ 25 Abs. 4/5)");
    if (code == QLatin1String("sonstige"))
        return texts.wizardStufe1dAufenthaltOther();
    return code;
}
