/*
 * Turns the stored membership codes into the wizard cards' localized titles and texts by exact,
 * case-sensitive comparison. A new code has to be added to the list and to both lookups, or its
 * card comes out with empty text.
 */
#include "services/wizard/wizard_membership_type.h"

#include "l10n/app_localizations.h"

QStringList WizardMembershipType::codes()
{
    return {ordentlich, foerdermitglied, ehrenmitglied};
}

QString WizardMembershipType::title(const QString &code, const AppLocalizations &texts)
{
    if (code == ordentlich)
        return texts.wizardStufe2OrdentlichTitle();
    if (code == foerdermitglied)
        return texts.wizardStufe2FoerderTitle();
    if (code == ehrenmitglied)
        return texts.wizardStufe2EhrenTitle();
    return QString();
}

QString WizardMembershipType::body(const QString &code, const AppLocalizations &texts)
{
    if (code == ordentlich)
        return texts.wizardStufe2OrdentlichBody();
    if (code == foerdermitglied)
        return texts.wizardStufe2FoerderBody();
    if (code == ehrenmitglied)
        return texts.wizardStufe2EhrenBody();
    return QString();
}
