#include "services/api/member_status.h"

#include "l10n/app_localizations.h"

const std::array<MemberStatus::Entry, 5> &MemberStatus::table()
{
    static const std::array<Entry, 5> entries{{
        {"neu", &AppLocalizations::statusNew, 0xFFFF9800},              // orange
        {"active", &AppLocalizations::statusActive, 0xFF4CAF50},        // green
        {"suspended", &AppLocalizations::statusSuspended, 0xFFF44336},  // red
        {"gekuendigt", &AppLocalizations::statusCancelled, 0xFF9E9E9E}, // grey
        {"deleted", &AppLocalizations::statusDeleted, 0xFFB71C1C},      // dark red
    }};
    return entries;
}

const MemberStatus::Entry *MemberStatus::find(const std::optional<QString> &code)
{
    if (!code || code->isEmpty())
        return nullptr;
    for (const Entry &entry : table()) {
        if (*code == QLatin1String(entry.code))
            return &entry;
    }
    return nullptr;
}

QString MemberStatus::label(const AppLocalizations &l10n, const std::optional<QString> &code)
{
    if (!code || code->isEmpty())
        return l10n.unknownValue();
    if (const Entry *entry = find(code))
        return (l10n.*(entry->label))();
    return *code;
}

QColor MemberStatus::color(const std::optional<QString> &code)
{
    const Entry *entry = find(code);
    return QColor::fromRgb(entry ? entry->color : unknownColor);
}
