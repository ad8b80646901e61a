#pragma once

#include <QString>

class AppLocalizations;

// The texts the review sheet shows for a stage and for the codes of the saved answers. A code
// outside its table is shown unchanged ("keine_angabe" stays "keine_angabe").
class WizardReviewLabels
{
public:
    // "Identität" … "Widerrufsbelehrung"; "Stufe N" for a number outside 1 to 8.
    static QString stufeTitle(int stufe, const AppLocalizations &texts);

    static QString mitgliedschaftsbeginn(const QString &code, const AppLocalizations &texts);
    static QString zahlungsmethode(const QString &code, const AppLocalizations &texts);
    static QString finanzielleSituation(const QString &code, const AppLocalizations &texts);
    static QString mitgliedsart(const QString &code, const AppLocalizations &texts);
    static QString geschlecht(const QString &code, const AppLocalizations &texts);
    static QString familienstand(const QString &code, const AppLocalizations &texts);
    // Differs from stage 1d's titles: German and EU citizens have labels too, and subsidiary
    // protection carries no paragraph.
    static QString aufenthaltsstatus(const QString &code, const AppLocalizations &texts);
};
