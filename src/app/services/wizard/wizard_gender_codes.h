#pragma once

#include <QString>
#include <QStringList>

class AppLocalizations;

// The gender codes an applicant chooses from, with their labels. The review sheet and the
// member records show the same codes with labels of their own.
class WizardGenderCodes
{
public:
    // In the order the choice tiles show them.
    static const QStringList &codes();
    // The label in the catalogue's language; a code outside the list is its own label.
    static QString label(const QString &code, const AppLocalizations &texts);
};
