#pragma once

#include <QColor>
#include <QString>

#include <array>
#include <optional>

class AppLocalizations;

// The account status codes of a member, with their labels and colours: the one table for
// every place that shows a member's status (the membership tab, the profile dialog, the
// dashboard). The same codes come in the sign-in answer, in the member identity of the
// dashboard and as "status" of the profile answer.
class MemberStatus
{
public:
    struct Entry
    {
        const char *code;
        QString (AppLocalizations::*label)() const;
        QRgb color;
    };

    // "neu", "active", "suspended", "gekuendigt", "deleted", in this order.
    static const std::array<Entry, 5> &table();
    // A missing status and any code not in the table.
    static constexpr QRgb unknownColor = 0xFF9E9E9E;

    // The table's entry for the code; nullptr for a missing or unknown one.
    static const Entry *find(const std::optional<QString> &code);
    // The label: the table's, `unknownValue` ("Unbekannt") when the status is missing, and an
    // unknown code itself, as it came.
    static QString label(const AppLocalizations &l10n, const std::optional<QString> &code);
    static QColor color(const std::optional<QString> &code);
};
