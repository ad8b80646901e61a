#include "widgets/tickets/ticket_card_delegate.h"

#include "l10n/app_localizations.h"
#include "services/tickets/ticket_codes.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/theme.h"
#include "widgets/tickets/ticket_list_model.h"
#include "widgets/tickets/ticket_relative_time.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QToolTip>

namespace {

constexpr int kCardOuterH = 16;
constexpr int kCardOuterV = 6;
constexpr int kCardInner = 14;
constexpr int kCardFirstLine = 24;
constexpr int kCardMark = 16;
constexpr int kCardBottomLine = 22;

QFont ticketCardSubjectFont()
{
    return Theme::font(15.0 / 14.0, QFont::DemiBold);
}

QFont ticketCardMessageFont()
{
    return Theme::font(13.0 / 14.0);
}

QFont ticketCardSmallFont()
{
    return Theme::font(12.0 / 14.0);
}

QFont ticketCardChipFont()
{
    return Theme::font(12.0 / 14.0, QFont::Medium);
}

// The card and its content box inside an item's rectangle.
QRect ticketCardRect(const QRect &itemRect)
{
    return itemRect.adjusted(kCardOuterH, kCardOuterV, -kCardOuterH, -kCardOuterV);
}

QColor ticketCardTint(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}

int ticketStatusChipWidth(const QString &label)
{
    return QFontMetrics(ticketCardChipFont()).horizontalAdvance(label) + 20;
}

// Draws a text into a rectangle given in left-to-right terms, mirrored for right-to-left.
void ticketCardText(QPainter &painter, const QRect &card, Qt::LayoutDirection direction,
                    const QRect &ltr, const QString &text,
                    Qt::Alignment vertical = Qt::AlignVCenter)
{
    const QRect visual = QStyle::visualRect(direction, card, ltr);
    const Qt::Alignment horizontal = direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    // Member and staff texts run in their own script's direction, whatever the interface's.
    const Qt::LayoutDirection before = painter.layoutDirection();
    painter.setLayoutDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    painter.drawText(visual, horizontal | vertical | Qt::TextSingleLine, text);
    painter.setLayoutDirection(before);
}

} // namespace

TicketCardDelegate::TicketCardDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{}

QSize TicketCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The list stretches each card over its width.
    return QSize(1, cardHeight);
}

QStringList TicketCardDelegate::messageLines(const QString &message, const QFont &font, int width)
{
    if (message.isEmpty() || width <= 0)
        return {};
    // Only what could ever show is laid out: long messages cost no more than short ones.
    QString text = message.left(600);
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    QTextLine first = layout.createLine();
    if (!first.isValid()) {
        layout.endLayout();
        return {};
    }
    first.setLineWidth(width);
    lines.append(text.mid(first.textStart(), first.textLength()).trimmed());
    QTextLine second = layout.createLine();
    layout.endLayout();
    if (second.isValid() && second.textStart() < text.size()) {
        QString rest = text.mid(second.textStart());
        rest.replace(QChar::LineSeparator, QLatin1Char(' '));
        lines.append(QFontMetrics(font).elidedText(rest.trimmed(), Qt::ElideRight, width));
    } else if (text.size() < message.size()) {
        lines.last() =
            QFontMetrics(font).elidedText(lines.last() + QChar(0x2026), Qt::ElideRight, width);
    }
    return lines;
}

QRect TicketCardDelegate::translateMarkRect(const QRect &itemRect, Qt::LayoutDirection direction,
                                            const Ticket &ticket)
{
    if (!ticket.subjectIsTranslated)
        return {};
    const QRect card = ticketCardRect(itemRect);
    const QRect content = card.adjusted(kCardInner, kCardInner, -kCardInner, -kCardInner);
    const QString label = TicketCodes::statusLabel(ticket.status, AppLocalizations::of(nullptr));
    const int chipLeft = content.right() + 1 - ticketStatusChipWidth(label);
    const QRect ltr(chipLeft - 8 - kCardMark, content.top() + (kCardFirstLine - kCardMark) / 2,
                    kCardMark, kCardMark);
    return QStyle::visualRect(direction, card, ltr);
}

void TicketCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const auto *model = qobject_cast<const TicketListModel *>(index.model());
    if (!model)
        return;
    const Ticket &ticket = model->ticketAt(index.row());
    const AppLocalizations *texts = AppLocalizations::of(nullptr);
    const Qt::LayoutDirection direction = option.direction;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect card = ticketCardRect(option.rect);
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    const bool focused = option.state.testFlag(QStyle::State_HasFocus);
    painter->setBrush(Qt::white);
    painter->setPen(QPen(focused   ? Theme::scheme().primary
                         : hovered ? QColor(0xBD, 0xBD, 0xBD)
                                   : QColor(0xE0, 0xE0, 0xE0),
                         focused ? 2.0 : 1.0));
    painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    const QRect content = card.adjusted(kCardInner, kCardInner, -kCardInner, -kCardInner);
    const int left = content.left();
    const int right = content.right() + 1;

    // First line: subject, translate mark, status chip.
    const QString statusLabel = TicketCodes::statusLabel(ticket.status, texts);
    const QColor statusColor = TicketCodes::statusColor(ticket.status);
    const int chipWidth = ticketStatusChipWidth(statusLabel);
    const QRect chip(right - chipWidth, content.top(), chipWidth, kCardFirstLine);
    const QRect chipVisual = QStyle::visualRect(direction, card, chip);
    painter->setBrush(ticketCardTint(statusColor, 26));
    painter->setPen(QPen(statusColor, 1.0));
    painter->drawRoundedRect(QRectF(chipVisual).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter->setFont(ticketCardChipFont());
    painter->setPen(statusColor);
    painter->drawText(chipVisual, Qt::AlignCenter | Qt::TextSingleLine, statusLabel);

    int subjectRight = chip.left() - 8;
    if (ticket.subjectIsTranslated) {
        const QRect mark = translateMarkRect(option.rect, direction, ticket);
        MaterialIcons::paint(*painter, mark, QStringLiteral("translate"), QColor(0x60, 0x7D, 0x8B));
        subjectRight -= kCardMark + 6;
    }
    const QFont subjectFont = ticketCardSubjectFont();
    painter->setFont(subjectFont);
    painter->setPen(QColor(0x21, 0x21, 0x21));
    const QRect subject(left, content.top(), qMax(0, subjectRight - left), kCardFirstLine);
    ticketCardText(*painter, card, direction, subject,
                   QFontMetrics(subjectFont)
                       .elidedText(QString(ticket.subject).replace(QLatin1Char('\n'), ' '),
                                   Qt::ElideRight, subject.width()));

    // The message, two lines at most.
    const QFont messageFont = ticketCardMessageFont();
    const int lineHeight = QFontMetrics(messageFont).lineSpacing();
    painter->setFont(messageFont);
    painter->setPen(QColor(0x75, 0x75, 0x75));
    int y = content.top() + kCardFirstLine + 8;
    for (const QString &line : messageLines(ticket.message, messageFont, content.width())) {
        ticketCardText(*painter, card, direction, QRect(left, y, content.width(), lineHeight),
                       line);
        y += lineHeight;
    }

    // Bottom line: date, priority badge, staff member.
    const int bottom = content.bottom() + 1 - kCardBottomLine;
    const QFont small = ticketCardSmallFont();
    const QFontMetrics smallMetrics(small);
    const QColor grey(0x75, 0x75, 0x75);
    int x = left;
    MaterialIcons::paint(*painter,
                         QStyle::visualRect(direction, card, QRect(x, bottom + 4, 14, 14)),
                         QStringLiteral("calendar_today"), grey);
    x += 18;
    const QString date = TicketRelativeTime::date(ticket.createdAt);
    painter->setFont(small);
    painter->setPen(grey);
    const int dateWidth = smallMetrics.horizontalAdvance(date) + 2;
    ticketCardText(*painter, card, direction, QRect(x, bottom, dateWidth, kCardBottomLine), date);
    x += dateWidth + 12;

    const QString priority = TicketCodes::priorityWord(ticket.priority);
    const QColor priorityColor = TicketCodes::priorityColor(ticket.priority);
    const QFont badgeFont = ticketCardChipFont();
    const int badgeWidth = QFontMetrics(badgeFont).horizontalAdvance(priority) + 16;
    const QRect badge =
        QStyle::visualRect(direction, card, QRect(x, bottom + 1, badgeWidth, kCardBottomLine - 2));
    painter->setPen(Qt::NoPen);
    painter->setBrush(ticketCardTint(priorityColor, 30));
    painter->drawRoundedRect(badge, 6, 6);
    painter->setFont(badgeFont);
    painter->setPen(priorityColor);
    painter->drawText(badge, Qt::AlignCenter | Qt::TextSingleLine, priority);
    x += badgeWidth + 12;

    if (ticket.adminName && right - x > 40) {
        MaterialIcons::paint(*painter,
                             QStyle::visualRect(direction, card, QRect(x, bottom + 4, 14, 14)),
                             QStringLiteral("person"), grey);
        x += 18;
        painter->setFont(small);
        painter->setPen(grey);
        ticketCardText(*painter, card, direction, QRect(x, bottom, right - x, kCardBottomLine),
                       smallMetrics.elidedText(*ticket.adminName, Qt::ElideRight, right - x));
    }
    painter->restore();
}

bool TicketCardDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                   const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const auto *model = qobject_cast<const TicketListModel *>(index.model());
    if (model) {
        const Ticket &ticket = model->ticketAt(index.row());
        const QRect mark = translateMarkRect(option.rect, option.direction, ticket);
        const QString original = ticket.originalSubject.value_or(QString());
        if (mark.contains(event->pos()) && !original.isEmpty()) {
            QToolTip::showText(event->globalPos(), PlainText::toolTipMarkup(original), view, mark);
            return true;
        }
    }
    QToolTip::hideText();
    event->ignore();
    return true;
}
