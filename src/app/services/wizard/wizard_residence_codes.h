#pragma once

#include <QString>
#include <QStringList>

class AppLocalizations;

// The eleven residence status codes an applicant of a third country picks from, in the order
// the list shows them, with their labels. The legal names are German in every language; only
// three bracketed hints and "sonstige" are translated. The verification record labels its
// residence list with the same routine.
class WizardResidenceCodes
{
public:
    // Set for a German nationality; never offered in the list.
    static constexpr const char *german = "deutsch";
    // Set for a nationality of the EU, the EEA or Switzerland; never offered in the list.
    static constexpr const char *euEea = "eu_eea_freizuegigkeit";

    static const QStringList &codes();
    static bool isCode(const QString &code);
    // The label of a code; any other value ("deutsch" too) is its own label.
    static QString _residenceTitleLabel(const QString &code, const AppLocalizations &texts);
};
