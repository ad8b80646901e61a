#pragma once

#include <QString>
#include <QStringList>

class AppLocalizations;

// The kinds of membership an applicant can ask for ("mitgliedsart"), in the order the wizard
// offers them. The kind changes neither the wizard's course nor a fee.
class WizardMembershipType
{
public:
    static constexpr const char *key = "mitgliedsart";

    static inline const QString ordentlich = QStringLiteral("ordentlich");
    static inline const QString foerdermitglied = QStringLiteral("foerdermitglied");
    static inline const QString ehrenmitglied = QStringLiteral("ehrenmitglied");

    static QStringList codes();
    // The wizard card's title and text; empty for a code outside the list.
    static QString title(const QString &code, const AppLocalizations &texts);
    static QString body(const QString &code, const AppLocalizations &texts);
};
