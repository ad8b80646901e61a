#include "services/wizard/wizard_financial_situation.h"

#include "l10n/app_localizations.h"

QStringList WizardFinancialSituation::codes()
{
    return {buergergeld, sozialamt, alg1, krankengeld, nein};
}

QStringList WizardFinancialSituation::feeExemptCodes()
{
    return {buergergeld, sozialamt, alg1, krankengeld};
}

bool WizardFinancialSituation::isFeeExempt(const QString &code)
{
    return code == buergergeld || code == sozialamt || code == alg1 || code == krankengeld;
}

QString WizardFinancialSituation::label(const QString &code, const AppLocalizations &texts)
{
    if (code == buergergeld)
        return texts.wizardStufe3OptionBuergergeld();
    if (code == sozialamt)
        return texts.wizardStufe3OptionSozialamt();
    if (code == alg1)
        return texts.wizardStufe3OptionAlg1();
    if (code == krankengeld)
        return texts.wizardStufe3OptionKrankengeld();
    if (code == nein)
        return texts.wizardStufe3OptionNein();
    return QString();
}
