#include "services/wizard/wizard_text_error.h"

#include "l10n/app_localizations.h"

QString wizardTextErrorMessage(WizardTextError error, const AppLocalizations &texts)
{
    switch (error) {
    case WizardTextError::none:
        return QString();
    case WizardTextError::required:
        return texts.wizardErrRequired();
    case WizardTextError::tooShort:
        return texts.wizardErrTooShort(2);
    case WizardTextError::onlyLetters:
        return texts.wizardErrOnlyLetters();
    case WizardTextError::invalidPhone:
        return texts.wizardErrInvalidPhone();
    case WizardTextError::invalidStreet:
        return texts.wizardErrInvalidStreet();
    case WizardTextError::invalidHausnummer:
        return texts.wizardErrInvalidHausnummer();
    case WizardTextError::invalidPlz:
        return texts.wizardErrInvalidPlz();
    }
    return QString();
}
