#pragma once

#include <QString>
#include <QStringList>

#include <span>

class AppLocalizations;

// A fixed list of codes the server knows, each with its label in the catalogue: the wizard's
// choices of gender, marital status and the parent's relation are such lists.
class WizardCodeTable
{
public:
    struct Row
    {
        const char *code;
        QString (AppLocalizations::*label)() const;
    };

    // The codes in the order of the rows.
    static QStringList codes(std::span<const Row> rows);
    // The code's label in the catalogue's language; a code outside the rows is its own label.
    static QString label(std::span<const Row> rows, const QString &code,
                         const AppLocalizations &texts);
};
