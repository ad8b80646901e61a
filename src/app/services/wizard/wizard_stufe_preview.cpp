#include "services/wizard/wizard_stufe_preview.h"

#include "l10n/app_localizations.h"
#include "services/core/app_settings.h"
#include "services/wizard/wizard_financial_situation.h"
#include "services/wizard/wizard_review_labels.h"
#include "utils/iso_date_time.h"

#include <QStringList>

namespace {

QString previewJoined(const QStringList &parts)
{
    QStringList kept;
    for (const QString &part : parts) {
        if (!part.isEmpty())
            kept.append(part);
    }
    return kept.join(QLatin1Char(' '));
}

} // namespace

QString WizardStufePreview::valueText(const Json &data, const char *key)
{
    if (!data.is_object())
        return QString();
    const auto found = data.find(key);
    if (found == data.end() || found->is_null())
        return QString();
    if (found->is_string())
        return QString::fromStdString(found->get<std::string>()).trimmed();
    return QString::fromStdString(found->dump()).trimmed();
}

bool WizardStufePreview::isBeitragsfrei(const Json &data)
{
    return WizardFinancialSituation::isFeeExempt(valueText(data, WizardFinancialSituation::key));
}

std::optional<QString> WizardStufePreview::derivedEmail(const QString &mitgliedernummer)
{
    if (mitgliedernummer.size() < 2)
        return std::nullopt;
    return mitgliedernummer.mid(1) + QLatin1Char('@') + AppSettings::instance().memberMailDomain();
}

QString WizardStufePreview::fmtBirthdate(const QString &text)
{
    if (text.isEmpty())
        return text;
    const std::optional<IsoDateTime> read = IsoDateTime::read(text);
    if (!read)
        return text;
    return read->date().toString(QStringLiteral("dd.MM.yyyy"));
}

QString WizardStufePreview::fmtDateTime(const QDateTime &moment)
{
    return moment.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

QList<WizardPreviewEntry> WizardStufePreview::entriesFor(int stufe, const Json &data,
                                                         const QList<WizardStufeStatus> &stufen,
                                                         const QString &mitgliedernummer,
                                                         const AppLocalizations &texts)
{
    QList<WizardPreviewEntry> entries;
    if (stufe >= 6 && stufe <= 8) {
        // The documents: when they were read, whatever the answers hold.
        QString readAt = QStringLiteral("—");
        for (const WizardStufeStatus &record : stufen) {
            if (record.stufe == stufe)
                readAt =
                    record.ausgefuelltAm ? fmtDateTime(*record.ausgefuelltAm) : QStringLiteral("—");
        }
        entries.append({texts.wizardFinalStufeReadAt(), readAt});
        return entries;
    }
    if (stufe < 1 || stufe > 5 || !data.is_object() || data.empty())
        return entries;
    auto value = [&data](const char *key) { return valueText(data, key); };
    switch (stufe) {
    case 1: {
        entries.append({texts.wizardStufe1aVornameLabel(), value("vorname")});
        entries.append({texts.wizardStufe1aNachnameLabel(), value("nachname")});
        if (const QString geburtsname = value("geburtsname"); !geburtsname.isEmpty())
            entries.append({texts.wizardStufe1aGeburtsnameLabel(), geburtsname});
        entries.append(
            {texts.wizardStufe1bGeburtsdatumLabel(), fmtBirthdate(value("geburtsdatum"))});
        entries.append({texts.wizardStufe1bGeburtsortLabel(), value("geburtsort")});
        entries.append({texts.wizardStufe1cGeschlechtLabel(),
                        WizardReviewLabels::geschlecht(value("geschlecht"), texts)});
        entries.append({texts.wizardStufe1cFamilienstandLabel(),
                        WizardReviewLabels::familienstand(value("familienstand"), texts)});
        entries.append({texts.wizardStufe1dStaatLabel(), value("staatsangehoerigkeit")});
        entries.append({texts.wizardStufe1dAufenthaltLabel(),
                        WizardReviewLabels::aufenthaltsstatus(value("aufenthaltsstatus"), texts)});
        entries.append({texts.wizardStufe1dMutterspracheLabel(), value("muttersprache")});
        entries.append({texts.wizardStufe1eStrasseLabel(),
                        previewJoined({value("strasse"), value("hausnummer")})});
        entries.append(
            {texts.wizardStufe1ePlzLabel(), previewJoined({value("plz"), value("ort")})});
        entries.append({texts.wizardStufe1eLandLabel(), value("land")});
        entries.append({texts.wizardStufe1fTelefonLabel(), value("telefon_mobil")});
        entries.append({texts.wizardStufe1fEmailLabel(),
                        derivedEmail(mitgliedernummer).value_or(value("email"))});
        break;
    }
    case 2:
        entries.append({texts.wizardStufe2Title(),
                        WizardReviewLabels::mitgliedsart(value("mitgliedsart"), texts)});
        break;
    case 3:
        entries.append({texts.wizardStufe3Title(), WizardReviewLabels::finanzielleSituation(
                                                       value("finanzielle_situation"), texts)});
        break;
    case 4:
        if (isBeitragsfrei(data)) {
            entries.append({texts.wizardStufe4Title(), texts.wizardFinalStufeBeitragsfrei()});
        } else {
            // Fixed German labels: the board's own terms.
            entries.append({QStringLiteral("Zahlungsmethode"),
                            WizardReviewLabels::zahlungsmethode(value("zahlungsmethode"), texts)});
            entries.append({QStringLiteral("Zahlungstag"), value("zahlungstag")});
        }
        break;
    case 5: {
        const QString option = value("mitgliedschaftsbeginn_option");
        QString shown = WizardReviewLabels::mitgliedschaftsbeginn(option, texts);
        const QString date = value("mitgliedschaftsbeginn_datum");
        if (option == QLatin1String("anderes_datum") && !date.isEmpty())
            shown += QStringLiteral(" (") + fmtBirthdate(date) + QLatin1Char(')');
        entries.append({texts.wizardStufe5Title(), shown});
        break;
    }
    default:
        break;
    }
    return entries;
}
