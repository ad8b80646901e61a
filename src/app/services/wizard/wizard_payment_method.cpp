/*
 * Lists the payment codes, says which of them can be chosen, and finds each card's localized title
 * and text by exact comparison.
 */
#include "services/wizard/wizard_payment_method.h"

#include "l10n/app_localizations.h"

QStringList WizardPaymentMethod::codes()
{
    return {ueberweisung, sepaLastschrift, dauerauftrag};
}

// Names the selectable codes one by one, so a code newly added to codes() stays unavailable until
// it is added here; an unknown or empty code gives false.
bool WizardPaymentMethod::isAvailable(const QString &code)
{
    return code == ueberweisung || code == dauerauftrag;
}

QString WizardPaymentMethod::title(const QString &code, const AppLocalizations &texts)
{
    if (code == ueberweisung)
        return texts.wizardStufe4MethodUeberweisungTitle();
    if (code == sepaLastschrift)
        return texts.wizardStufe4MethodSepaTitle();
    if (code == dauerauftrag)
        return texts.wizardStufe4MethodDauerauftragTitle();
    return QString();
}

QString WizardPaymentMethod::body(const QString &code, const AppLocalizations &texts)
{
    if (code == ueberweisung)
        return texts.wizardStufe4MethodUeberweisungBody();
    if (code == sepaLastschrift)
        return texts.wizardStufe4MethodSepaBody();
    if (code == dauerauftrag)
        return texts.wizardStufe4MethodDauerauftragBody();
    return QString();
}
