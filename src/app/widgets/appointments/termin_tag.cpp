#include "widgets/appointments/termin_tag.h"

#include "widgets/kit/material_icons.h"
#include "widgets/kit/theme.h"

#include <QPainter>
#include <QStyle>

namespace {
constexpr int kTerminTagHeight = 24;
constexpr int kTerminTagIconSize = 14;
constexpr int kTerminTagDotSize = 8;
constexpr int kTerminTagPadding = 8;
constexpr int kTerminTagGap = 4;
} // namespace

TerminTag::TerminTag(QWidget *parent)
    : QWidget(parent)
    , m_foreground(Theme::scheme().onSurfaceVariant)
{
    setFont(Theme::font(12.0 / 14.0, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void TerminTag::setText(const QString &text)
{
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void TerminTag::setIconName(const QString &name)
{
    m_iconName = name;
    updateGeometry();
    update();
}

void TerminTag::setColors(const QColor &foreground, const QColor &background, const QColor &border)
{
    m_foreground = foreground;
    m_background = background;
    m_border = border;
    update();
}

QSize TerminTag::sizeHint() const
{
    const int lead = m_iconName.isEmpty() ? kTerminTagDotSize : kTerminTagIconSize;
    return QSize(kTerminTagPadding + lead + kTerminTagGap + fontMetrics().horizontalAdvance(m_text)
                     + kTerminTagPadding + 1,
                 kTerminTagHeight);
}

QSize TerminTag::minimumSizeHint() const
{
    const int lead = m_iconName.isEmpty() ? kTerminTagDotSize : kTerminTagIconSize;
    return QSize(kTerminTagPadding + lead + kTerminTagGap
                     + fontMetrics().horizontalAdvance(QStringLiteral("…")) + kTerminTagPadding,
                 kTerminTagHeight);
}

void TerminTag::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(m_border.isValid() ? QPen(m_border, 1.0) : Qt::NoPen);
    painter.setBrush(m_background.isValid() ? QBrush(m_background) : QBrush(Qt::NoBrush));
    painter.drawRoundedRect(box, 8, 8);

    int x = kTerminTagPadding;
    if (m_iconName.isEmpty()) {
        const QRect dot(x, (height() - kTerminTagDotSize) / 2, kTerminTagDotSize,
                        kTerminTagDotSize);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_foreground);
        painter.drawEllipse(QStyle::visualRect(layoutDirection(), rect(), dot));
        x += kTerminTagDotSize + kTerminTagGap;
    } else {
        const QRect icon(x, (height() - kTerminTagIconSize) / 2, kTerminTagIconSize,
                         kTerminTagIconSize);
        MaterialIcons::paint(painter, QStyle::visualRect(layoutDirection(), rect(), icon),
                             m_iconName, m_foreground);
        x += kTerminTagIconSize + kTerminTagGap;
    }
    const QRect textRect(x, 0, width() - x - kTerminTagPadding, height());
    painter.setPen(m_foreground);
    painter.setFont(font());
    const QString shown =
        fontMetrics().elidedText(m_text, Qt::ElideRight, textRect.width(), Qt::TextSingleLine);
    painter.drawText(QStyle::visualRect(layoutDirection(), rect(), textRect),
                     Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine, shown);
}
