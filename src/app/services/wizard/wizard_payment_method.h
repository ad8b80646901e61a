#pragma once

#include <QString>
#include <QStringList>

class AppLocalizations;

// How the monthly fee is paid ("zahlungsmethode"), in the order the wizard offers it. The
// direct debit is listed but cannot be chosen yet; the wizard asks for no bank details.
class WizardPaymentMethod
{
public:
    static constexpr const char *key = "zahlungsmethode";

    static inline const QString ueberweisung = QStringLiteral("ueberweisung");
    static inline const QString sepaLastschrift = QStringLiteral("sepa_lastschrift");
    static inline const QString dauerauftrag = QStringLiteral("dauerauftrag");

    static QStringList codes();
    // Whether the method can be chosen: a listed one other than the direct debit.
    static bool isAvailable(const QString &code);
    // The wizard card's title and text; empty for a code outside the list.
    static QString title(const QString &code, const AppLocalizations &texts);
    static QString body(const QString &code, const AppLocalizations &texts);
};
