#pragma once

#include <QColor>
#include <QString>

#include <array>
#include <optional>

class AppLocalizations;

// The account status of a member: its codes with their labels and colours. This is the one
// table for the whole app; every view that shows a member's status (the membership tab, the
// profile dialog, the dashboard) takes label and colour from here instead of a table of its
// own. The same codes come as "status" of the sign-in answer (LoginMember::status), of the
// member identity the dashboard is built with and of the profile answer.
//
//     chip->setText(MemberStatus::label(*l10n, member.status));
//     chip->setColors(..., MemberStatus::color(member.status));
//
// A missing status and an empty one read alike; a code not in the table is shown as it came,
// in grey.
class MemberStatus
{
public:
    struct Entry
    {
        const char *code;
        QString (AppLocalizations::*label)() const;
        QRgb color;
    };

    // "neu" (new, data not yet verified), "active", "suspended", "gekuendigt" (ended by
    // notice), "deleted", in this order.
    static const std::array<Entry, 5> &table();
    // A missing status and any code not in the table.
    static constexpr QRgb unknownColor = 0xFF9E9E9E;

    // The table's entry for the code; nullptr for a missing, empty or unknown one.
    static const Entry *find(const std::optional<QString> &code);
    // The label: the table's, `unknownValue` ("Unbekannt") when the status is missing or
    // empty, and an unknown code itself, as it came.
    static QString label(const AppLocalizations &l10n, const std::optional<QString> &code);
    // The table's colour, else unknownColor.
    static QColor color(const std::optional<QString> &code);
};
