#pragma once

#include <QString>
#include <QStringList>

class AppLocalizations;

// How the parent or guardian a minor applicant names is related to them, with the labels.
class WizardParentRelationCodes
{
public:
    // In the order the choice tiles show them.
    static const QStringList &codes();
    // The label in the catalogue's language; a code outside the list is its own label.
    static QString label(const QString &code, const AppLocalizations &texts);
};
