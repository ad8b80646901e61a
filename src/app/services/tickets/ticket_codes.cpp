#include "services/tickets/ticket_codes.h"

#include "l10n/app_localizations.h"

#include <array>

namespace {

struct TicketStatusRow
{
    const char *code;
    QString (AppLocalizations::*label)() const;
    QRgb color;
};

// Material Design primary (500) shades.
const std::array<TicketStatusRow, 6> ticketStatusRows{{
    {"open", &AppLocalizations::ticketStatusOpen, 0xFFFF9800},
    {"in_progress", &AppLocalizations::ticketStatusInProgress, 0xFF9C27B0},
    {"waiting_member", &AppLocalizations::ticketStatusWaitingMember, 0xFF2196F3},
    {"waiting_staff", &AppLocalizations::ticketStatusWaitingStaff, 0xFF009688},
    {"waiting_authority", &AppLocalizations::ticketStatusWaitingAuthority, 0xFF3F51B5},
    {"done", &AppLocalizations::ticketStatusDone, 0xFF4CAF50},
}};

struct TicketPriorityRow
{
    const char *code;
    QString (AppLocalizations::*label)() const;
    const char *word;
    QRgb color;
};

const std::array<TicketPriorityRow, 3> ticketPriorityRows{{
    {"high", &AppLocalizations::ticketPriorityHigh, "Hoch", 0xFFF44336},
    {"medium", &AppLocalizations::ticketPriorityMedium, "Mittel", 0xFFFF9800},
    {"low", &AppLocalizations::ticketPriorityLow, "Niedrig", 0xFF4CAF50},
}};

template <typename Row, std::size_t N>
const Row *ticketCodeRow(const std::array<Row, N> &rows, const QString &code)
{
    for (const Row &row : rows) {
        if (code == QLatin1String(row.code))
            return &row;
    }
    return nullptr;
}

} // namespace

QString TicketCodes::statusLabel(const QString &status, const AppLocalizations *texts)
{
    const TicketStatusRow *row = ticketCodeRow(ticketStatusRows, status);
    if (!row || !texts)
        return status;
    return (texts->*row->label)();
}

QColor TicketCodes::statusColor(const QString &status)
{
    const TicketStatusRow *row = ticketCodeRow(ticketStatusRows, status);
    return QColor::fromRgb(row ? row->color : unknownColor);
}

QString TicketCodes::priorityLabel(const QString &priority, const AppLocalizations *texts)
{
    const TicketPriorityRow *row = ticketCodeRow(ticketPriorityRows, priority);
    if (!row || !texts)
        return priority;
    return (texts->*row->label)();
}

QString TicketCodes::priorityWord(const QString &priority)
{
    const TicketPriorityRow *row = ticketCodeRow(ticketPriorityRows, priority);
    return row ? QString::fromUtf8(row->word) : priority;
}

QColor TicketCodes::priorityColor(const QString &priority)
{
    const TicketPriorityRow *row = ticketCodeRow(ticketPriorityRows, priority);
    return QColor::fromRgb(row ? row->color : unknownColor);
}
