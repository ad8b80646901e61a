#include "widgets/tickets/ticket_filter_chip.h"

#include "widgets/kit/accessible_control.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {
constexpr int kFilterChipHeight = 36;
constexpr int kFilterChipIcon = 18;
constexpr int kFilterChipPadding = 12;
constexpr int kFilterChipGap = 6;
constexpr int kFilterBubbleHeight = 20;
} // namespace

TicketFilterChip::TicketFilterChip(QString code, const QString &label, QString iconName,
                                   QColor color, QWidget *parent)
    : QAbstractButton(parent)
    , m_code(std::move(code))
    , m_iconName(std::move(iconName))
    , m_color(std::move(color))
{
    setText(label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(Theme::font(1.0));
    // Repaints on hover for the deeper tint.
    setAttribute(Qt::WA_Hover);
    // One filter of the row is chosen at a time.
    AccessibleControl::mark(this, AccessibleControl::Kind::RadioButton);
    updateAccessibleName();
}

void TicketFilterChip::setCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    updateAccessibleName();
    updateGeometry();
    update();
}

QString TicketFilterChip::countText() const
{
    return m_count > 99 ? QStringLiteral("99+") : QString::number(m_count);
}

void TicketFilterChip::updateAccessibleName()
{
    setAccessibleName(showsCount() ? text() + QStringLiteral(", ") + QString::number(m_count)
                                   : text());
}

void TicketFilterChip::checkStateSet()
{
    QAbstractButton::checkStateSet();
    updateGeometry();
    update();
}

void TicketFilterChip::nextCheckState()
{
    // Pressing the selected filter keeps it selected.
    setChecked(true);
}

QSize TicketFilterChip::sizeHint() const
{
    QFont labelFont = font();
    labelFont.setWeight(QFont::DemiBold);
    int width = kFilterChipPadding + kFilterChipIcon + kFilterChipGap
                + QFontMetrics(labelFont).horizontalAdvance(text()) + kFilterChipPadding;
    if (showsCount()) {
        QFont small = Theme::font(12.0 / 14.0, QFont::Bold);
        width +=
            kFilterChipGap
            + qMax(kFilterBubbleHeight, QFontMetrics(small).horizontalAdvance(countText()) + 12);
    }
    return QSize(width, kFilterChipHeight);
}

void TicketFilterChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = m_color;
    if (!selected)
        fill.setAlpha(underMouse() ? 46 : 26);
    painter.setBrush(fill);
    if (selected) {
        painter.setPen(Qt::NoPen);
    } else {
        QColor border = m_color;
        border.setAlpha(90);
        painter.setPen(QPen(border, 1.0));
    }
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);

    const QColor content = selected ? QColor(Qt::white) : m_color;
    const Qt::LayoutDirection direction = layoutDirection();
    int x = kFilterChipPadding;
    const QRect iconRect(x, (height() - kFilterChipIcon) / 2, kFilterChipIcon, kFilterChipIcon);
    MaterialIcons::paint(painter, QStyle::visualRect(direction, rect(), iconRect), m_iconName,
                         content);
    x += kFilterChipIcon + kFilterChipGap;

    QFont labelFont = font();
    labelFont.setWeight(selected ? QFont::DemiBold : QFont::Normal);
    painter.setFont(labelFont);
    painter.setPen(content);
    const int labelWidth = QFontMetrics(labelFont).horizontalAdvance(text());
    const QRect labelRect(x, 0, labelWidth + 2, height());
    painter.drawText(QStyle::visualRect(direction, rect(), labelRect),
                     Qt::AlignVCenter | Qt::AlignHCenter | Qt::TextSingleLine, text());
    x += labelWidth + kFilterChipGap;

    if (showsCount()) {
        const QFont small = Theme::font(12.0 / 14.0, QFont::Bold);
        const QString shown = countText();
        const int bubbleWidth =
            qMax(kFilterBubbleHeight, QFontMetrics(small).horizontalAdvance(shown) + 12);
        const QRect bubbleRect(x, (height() - kFilterBubbleHeight) / 2, bubbleWidth,
                               kFilterBubbleHeight);
        const QRect visual = QStyle::visualRect(direction, rect(), bubbleRect);
        QColor bubble = selected ? QColor(255, 255, 255, 70) : m_color;
        if (!selected)
            bubble.setAlpha(50);
        painter.setPen(Qt::NoPen);
        painter.setBrush(bubble);
        painter.drawRoundedRect(visual, kFilterBubbleHeight / 2.0, kFilterBubbleHeight / 2.0);
        painter.setFont(small);
        painter.setPen(content);
        painter.drawText(visual, Qt::AlignCenter, shown);
    }

    if (hasFocus()) {
        QColor ring = Theme::scheme().primary;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ring, 2.0));
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), box.height() / 2 - 1,
                                box.height() / 2 - 1);
    }
}
