#pragma once

#include "services/wizard/wizard_text_error.h"

#include <QString>
#include <QStringView>

// The text rules of the personal stages. Each takes the field's text, trims leading and
// trailing white space and matches the whole rest; the first check that fails gives the error.
// The letter rules read letters and white space as Unicode does, and a letter may carry
// combining marks (an accent typed on its own, the vowel signs of Devanagari or Thai); the
// phone rules take ASCII digits and white space only.
class WizardTextRules
{
public:
    // First names and family names (also the parent's): required, two characters, letters,
    // white space, hyphen, apostrophe, dot.
    static WizardTextError name(QStringView text);
    // The birth name: may be empty; otherwise as name().
    static WizardTextError optionalName(QStringView text);
    // The birth place: as name(), also comma and slash.
    static WizardTextError place(QStringView text);
    // Nationality and mother tongue: as place(), also brackets.
    static WizardTextError word(QStringView text);
    // A phone number: 5 to 20 of "+", digits, white space, "-", "/", "(", ")".
    static WizardTextError phone(QStringView text);
    // The member's mobile number: as phone(), and the untouched "+49" prefix counts as empty.
    static WizardTextError mobile(QStringView text);
    // Street: letters, digits, white space, hyphen, apostrophe, dot, slash; two characters.
    static WizardTextError street(QStringView text);
    // House number: 12, 12a, 12/3, 12-14, 12a/3b.
    static WizardTextError hausnummer(QStringView text);
    // Postcode: 4 to 10 digits.
    static WizardTextError plz(QStringView text);
    // Town and country: letters, white space, hyphen, apostrophe, dot, slash, comma, brackets.
    static WizardTextError city(QStringView text);

    // Whether a character may stand in a phone field; others are dropped as they are typed.
    static bool isPhoneCharacter(QChar c);
};
