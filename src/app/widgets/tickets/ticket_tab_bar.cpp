#include "widgets/tickets/ticket_tab_bar.h"

#include "widgets/kit/material_icons.h"
#include "widgets/kit/theme.h"

#include <QPainter>

namespace {
constexpr int kTabIcon = 20;
constexpr int kTabGap = 8;
const QColor ticketTabUnselected(0x61, 0x61, 0x61);
} // namespace

TicketTabBar::TicketTabBar(QWidget *parent)
    : QTabBar(parent)
{
    setExpanding(true);
    // Narrow windows cut the texts instead of scrolling the tabs.
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideRight);
    setDrawBase(false);
    setDocumentMode(true);
    setFont(Theme::font(1.0, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

const QColor &TicketTabBar::selectedColor()
{
    static const QColor color(0x19, 0x76, 0xD2);
    return color;
}

void TicketTabBar::setTabIconName(int index, const QString &name)
{
    while (m_iconNames.size() <= index)
        m_iconNames.append(QString());
    m_iconNames[index] = name;
    update();
}

QSize TicketTabBar::tabSizeHint(int index) const
{
    const int text = fontMetrics().horizontalAdvance(tabText(index));
    return QSize(kTabIcon + kTabGap + text + 24, 48);
}

QSize TicketTabBar::minimumTabSizeHint(int) const
{
    return QSize(kTabIcon + 24, 48);
}

void TicketTabBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    const QFontMetrics metrics = fontMetrics();
    for (int i = 0; i < count(); ++i) {
        const QRect tab = tabRect(i);
        const bool selected = i == currentIndex();
        const QColor color = selected ? selectedColor() : ticketTabUnselected;
        if (tab.contains(mapFromGlobal(QCursor::pos())) && underMouse())
            painter.fillRect(tab, QColor(0, 0, 0, 12));
        const QString text = metrics.elidedText(tabText(i), Qt::ElideRight,
                                                qMax(0, tab.width() - kTabIcon - kTabGap - 12));
        const int textWidth = metrics.horizontalAdvance(text);
        const int total = kTabIcon + kTabGap + textWidth;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        int x = tab.left() + (tab.width() - total) / 2;
        const QRect icon(rtl ? x + textWidth + kTabGap : x,
                         tab.top() + (tab.height() - kTabIcon) / 2, kTabIcon, kTabIcon);
        if (i < m_iconNames.size() && !m_iconNames[i].isEmpty())
            MaterialIcons::paint(painter, icon, m_iconNames[i], color);
        const QRect label(rtl ? x : x + kTabIcon + kTabGap, tab.top(), textWidth + 1, tab.height());
        painter.setPen(color);
        painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
        if (selected)
            painter.fillRect(QRect(tab.left(), tab.bottom() - 2, tab.width(), 3), selectedColor());
        if (selected && hasFocus()) {
            painter.setPen(QPen(Theme::scheme().primary, 1.5, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(tab).adjusted(3, 3, -3, -5));
        }
    }
}
