#pragma once

#include <QString>
#include <QStringList>

class AppLocalizations;

// The applicant's financial situation ("finanzielle_situation"), in the order the wizard
// offers it. Four benefits exempt the membership from the fee: they need a benefits notice,
// skip the payment stage and give no retroactive fee. "nein" means the regular fee.
class WizardFinancialSituation
{
public:
    static constexpr const char *key = "finanzielle_situation";

    static inline const QString buergergeld = QStringLiteral("buergergeld");
    static inline const QString sozialamt = QStringLiteral("sozialamt");
    static inline const QString alg1 = QStringLiteral("alg1");
    static inline const QString krankengeld = QStringLiteral("krankengeld");
    static inline const QString nein = QStringLiteral("nein");

    static QStringList codes();
    static QStringList feeExemptCodes();
    // Compared exactly; a code outside the list is not exempt.
    static bool isFeeExempt(const QString &code);
    // The wizard tile's label ("Ich beziehe Bürgergeld"); empty for a code outside the list.
    static QString label(const QString &code, const AppLocalizations &texts);
};
