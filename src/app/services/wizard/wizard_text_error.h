#pragma once

#include <QString>

class AppLocalizations;

// Why a text of a stage form was refused; the field shows the message of its kind (and shows
// it again in a new language).
enum class WizardTextError {
    none,
    required,
    tooShort, // shorter than two characters
    onlyLetters,
    invalidPhone,
    invalidStreet,
    invalidHausnummer,
    invalidPlz,
};

// The message under the field; empty for none.
QString wizardTextErrorMessage(WizardTextError error, const AppLocalizations &texts);
