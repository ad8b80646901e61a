#pragma once

#include <QString>
#include <QStringView>

// Reads the language of a locale name the way the catalogue compares it: the first subtag of
// "de", "de_AT", "de-AT" or "sr_Latn_RS", with a deprecated language code replaced by its
// current one ("mo" -> "ro", "iw" -> "he", "in" -> "id", ...). The case is kept, so "DE" is no
// German.
class LocaleCode
{
public:
    static QString languageOf(QStringView locale);
    // The locale as an error message names it: the language as above, then the other subtags
    // joined by "_" ("iw-IL" -> "he_IL").
    static QString displayName(QStringView locale);
    // The message of the error a lookup raises for a locale without a table.
    static QString unsupportedLocaleMessage(QStringView locale);
};
