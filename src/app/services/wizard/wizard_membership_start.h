#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

class AppLocalizations;

// From when the membership counts ("mitgliedschaftsbeginn_option"), in the order the wizard
// offers it, with the date each saves ("mitgliedschaftsbeginn_datum", "yyyy-MM-dd"): none from
// the board's approval, the founding date, or a date the applicant picks between the founding
// date and today. A start before today implies a retroactive fee.
class WizardMembershipStart
{
public:
    static constexpr const char *optionKey = "mitgliedschaftsbeginn_option";
    static constexpr const char *dateKey = "mitgliedschaftsbeginn_datum";

    static inline const QString abVerifizierung = QStringLiteral("ab_verifizierung");
    static inline const QString gruendungsdatum = QStringLiteral("gruendungsdatum");
    static inline const QString anderesDatum = QStringLiteral("anderes_datum");

    static QStringList codes();
    // The wizard card's title and text; empty for a code outside the list.
    static QString title(const QString &code, const AppLocalizations &texts);
    static QString body(const QString &code, const AppLocalizations &texts);

    // The date text a start saves: empty from the approval, the founding date for
    // "gruendungsdatum", the picked date for "anderes_datum" (nothing when none is picked).
    static std::optional<QString> savedDate(const QString &code, std::optional<QDate> picked);
    // The start date of a retroactive fee; nothing from the approval or without a date.
    static std::optional<QDate> feeStart(const QString &code, std::optional<QDate> picked);

    // Months of a retroactive fee from `start` to `end`, on the calendar's months alone (the
    // days do not count): both the start month and the end month count; 0 when the start
    // month lies after the end month.
    static int monthsBetween(QDate start, QDate end);
    // The fee for that many months at the monthly fee, with two decimals and a point
    // ("200.00").
    static QString feeAmount(int months);
};
