#pragma once

#include <QColor>
#include <QString>

class AppLocalizations;

// The kinds of appointment the board sets and how the page marks them: a label and one colour
// for the date block, the chip and the details header.
class TerminCategory
{
public:
    using Label = QString (AppLocalizations::*)() const;

    QString code;
    // The catalogue's label; null for a code the app does not know (the code is shown).
    Label label = nullptr;
    QColor color;

    // Exact comparison; an unknown code gives grey and itself as its label.
    static TerminCategory of(const QString &code);
    // The label in the catalogue's language; the code itself without a catalogue.
    QString labelText(const AppLocalizations *l10n) const;
};
