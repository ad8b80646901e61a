#include "widgets/tickets/ticket_list_model.h"

#include "l10n/app_localizations.h"
#include "services/tickets/ticket_codes.h"
#include "widgets/tickets/ticket_relative_time.h"

TicketListModel::TicketListModel(QObject *parent)
    : QAbstractListModel(parent)
{}

void TicketListModel::setTickets(QList<Ticket> tickets)
{
    beginResetModel();
    m_tickets = std::move(tickets);
    rebuildRows();
    endResetModel();
}

void TicketListModel::setFilter(const QString &filter)
{
    if (filter == m_filter)
        return;
    beginResetModel();
    m_filter = filter;
    rebuildRows();
    endResetModel();
}

void TicketListModel::rebuildRows()
{
    m_rows.clear();
    m_rows.reserve(m_tickets.size());
    const bool all = m_filter == QLatin1String("all");
    for (int i = 0; i < m_tickets.size(); ++i) {
        if (all || m_tickets[i].status == m_filter)
            m_rows.append(i);
    }
}

int TicketListModel::countByStatus(const QString &filter) const
{
    if (filter == QLatin1String("all"))
        return int(m_tickets.size());
    int count = 0;
    for (const Ticket &ticket : m_tickets)
        count += ticket.status == filter ? 1 : 0;
    return count;
}

const Ticket &TicketListModel::ticketAt(int row) const
{
    return m_tickets[m_rows.at(row)];
}

int TicketListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TicketListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Ticket &ticket = ticketAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return ticket.subject;
    case Qt::AccessibleTextRole: {
        QStringList parts{
            ticket.subject, TicketCodes::statusLabel(ticket.status, AppLocalizations::of(nullptr)),
            TicketRelativeTime::date(ticket.createdAt), TicketCodes::priorityWord(ticket.priority)};
        if (ticket.adminName)
            parts.append(*ticket.adminName);
        return parts.join(QStringLiteral(", "));
    }
    default:
        return {};
    }
}
