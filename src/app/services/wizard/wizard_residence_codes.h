#pragma once

#include <QString>
#include <QStringList>

#include <optional>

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
    // The code of a stored residence status: a code as it is (also "deutsch" and
    // "eu_eea_freizuegigkeit"), older free text ("Aufenthaltserlaubnis befristet") by the first
    // matching word, none for anything else or the empty text.
    static std::optional<QString> fromStoredText(const QString &stored);
    // The label of a code; any other value ("deutsch" too) is its own label.
    static QString residenceTitleLabel(const QString &code, const AppLocalizations &texts);
};
