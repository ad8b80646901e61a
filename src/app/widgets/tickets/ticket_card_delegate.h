#pragma once

#include <QStyledItemDelegate>

struct Ticket;

// Draws one ticket of the section's list as a card: the subject (with a translate mark when
// it is a translation) and the status chip, two lines of the message, and a bottom line with
// the creation date, the priority badge and the staff member in charge. Every card has the same
// height, so long lists lay out and filter at once.
class TicketCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int cardHeight = 140;

    explicit TicketCardDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The translate mark's tooltip: the subject before translation, shown literally.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // Where the translate mark sits in a card drawn into `itemRect` (empty without one).
    static QRect translateMarkRect(const QRect &itemRect, Qt::LayoutDirection direction,
                                   const Ticket &ticket);
    // The message as the card shows it: at most two lines at `width`, the second cut with "…".
    static QStringList messageLines(const QString &message, const QFont &font, int width);
};
