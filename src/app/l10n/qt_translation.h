#pragma once

#include <QString>

// Qt's own texts in the app's language: the file dialog's buttons and columns, the standard
// dialog buttons, a text field's context menu. Debian's qt6-translations-l10n ships Qt's
// "qtbase" catalogue for a part of the app's languages; in the others those texts stay
// English. (Only a catalogue of the very language counts: Brazilian Portuguese does not stand
// in for Portuguese.)
class QtTranslation
{
public:
    // Installs the catalogue of the language `code` in place of the one before; false when Qt
    // has none for it (Qt's texts are then English).
    static bool load(const QString &code);
    // The language whose catalogue is installed; empty when none is.
    static QString loadedCode();
};
