#include "services/wizard/wizard_membership_start.h"

#include "l10n/app_localizations.h"
#include "services/core/app_settings.h"

QStringList WizardMembershipStart::codes()
{
    return {abVerifizierung, gruendungsdatum, anderesDatum};
}

QString WizardMembershipStart::title(const QString &code, const AppLocalizations &texts)
{
    if (code == abVerifizierung)
        return texts.wizardStufe5OptionAbVerifizierungTitle();
    if (code == gruendungsdatum)
        return texts.wizardStufe5OptionGruendungsdatumTitle();
    if (code == anderesDatum)
        return texts.wizardStufe5OptionAnderesDatumTitle();
    return QString();
}

QString WizardMembershipStart::body(const QString &code, const AppLocalizations &texts)
{
    if (code == abVerifizierung)
        return texts.wizardStufe5OptionAbVerifizierungBody();
    if (code == gruendungsdatum)
        return texts.wizardStufe5OptionGruendungsdatumBody();
    if (code == anderesDatum)
        return texts.wizardStufe5OptionAnderesDatumBody();
    return QString();
}

std::optional<QString> WizardMembershipStart::savedDate(const QString &code,
                                                        std::optional<QDate> picked)
{
    if (code == gruendungsdatum)
        return AppSettings::foundingDate().toString(Qt::ISODate);
    if (code == anderesDatum) {
        if (!picked || !picked->isValid())
            return std::nullopt;
        return picked->toString(Qt::ISODate);
    }
    // "ab_verifizierung", and a loaded code outside the list, carry no date.
    return QString();
}

std::optional<QDate> WizardMembershipStart::feeStart(const QString &code,
                                                     std::optional<QDate> picked)
{
    if (code == gruendungsdatum)
        return AppSettings::foundingDate();
    if (code == anderesDatum && picked && picked->isValid())
        return picked;
    return std::nullopt;
}

int WizardMembershipStart::monthsBetween(QDate start, QDate end)
{
    const int difference = (end.year() - start.year()) * 12 + (end.month() - start.month());
    if (difference < 0)
        return 0;
    return difference + 1;
}

QString WizardMembershipStart::feeAmount(int months)
{
    return QString::number(months * AppSettings::monthlyFeeEuro, 'f', 2);
}
