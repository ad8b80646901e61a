#pragma once

#include "services/tickets/ticket.h"

#include <QAbstractListModel>
#include <QList>
#include <QVector>

// The member's tickets for the section's list: all of them, of which the rows show those of
// the selected status filter ("all" for every ticket), in list order. Counting always looks at
// the whole list.
class TicketListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit TicketListModel(QObject *parent = nullptr);

    void setTickets(QList<Ticket> tickets);
    const QList<Ticket> &tickets() const { return m_tickets; }
    void setFilter(const QString &filter);
    QString filter() const { return m_filter; }
    // The tickets of a filter code: every ticket for "all", else those with that status.
    int countByStatus(const QString &filter) const;
    // The ticket on a shown row.
    const Ticket &ticketAt(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // Qt::DisplayRole the subject; Qt::AccessibleTextRole a line for screen readers.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    void rebuildRows();

    QList<Ticket> m_tickets;
    QString m_filter = QStringLiteral("all");
    QVector<int> m_rows;
};
