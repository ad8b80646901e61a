#include "widgets/kit/chip.h"

#include "widgets/kit/material_icons.h"
#include "widgets/kit/theme.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

namespace {
constexpr int kChipHeight = 32;
constexpr int kChipIconSize = 18;
} // namespace

Chip::Chip(const QString &text, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(text);
    setFont(Theme::font(1.0, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Chip::setIconName(const QString &name)
{
    m_iconName = name;
    updateGeometry();
    update();
}

void Chip::setColors(const QColor &background, const QColor &foreground)
{
    m_background = background;
    m_foreground = foreground;
    update();
}

QSize Chip::sizeHint() const
{
    int width = 12 + fontMetrics().horizontalAdvance(text()) + 12;
    const bool leading = !m_iconName.isEmpty() || isChecked();
    if (leading)
        width += kChipIconSize + 8 - 4;
    return QSize(width, kChipHeight);
}

void Chip::paintEvent(QPaintEvent *)
{
    const ColorScheme &s = Theme::scheme();
    const bool custom = m_background.isValid();
    QColor background = custom ? m_background : QColor(Qt::transparent);
    QColor foreground = custom ? m_foreground : s.onSurfaceVariant;
    QColor border = custom ? QColor(Qt::transparent) : s.outline;
    if (isChecked()) {
        if (custom) {
            border = m_foreground;
        } else {
            background = s.secondaryContainer;
            foreground = s.onSecondaryContainer;
            border = Qt::transparent;
        }
    }
    if (!isEnabled()) {
        foreground.setAlphaF(0.38f);
        border.setAlphaF(border.alphaF() * 0.38f);
    }

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(border.alpha() ? QPen(border, isChecked() && custom ? 2.0 : 1.0) : Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(box, 8, 8);
    if (m_hovered && isEnabled()) {
        QColor hover = foreground;
        hover.setAlphaF(0.08f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(hover);
        painter.drawRoundedRect(box, 8, 8);
    }
    if (hasFocus()) {
        painter.setPen(QPen(s.primary, 2.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 7, 7);
    }

    // Icon at the start side (a check mark for a selected chip without icon), then the text.
    int x = 12;
    const QString icon = m_iconName.isEmpty() && isChecked() ? QStringLiteral("check") : m_iconName;
    if (!icon.isEmpty()) {
        x = 8;
        const QRect iconRect(x, (height() - kChipIconSize) / 2, kChipIconSize, kChipIconSize);
        MaterialIcons::paint(painter, QStyle::visualRect(layoutDirection(), rect(), iconRect), icon,
                             foreground);
        x += kChipIconSize + 8;
    }
    const QRect textRect(x, 0, width() - x - 12, height());
    painter.setPen(foreground);
    painter.setFont(font());
    painter.drawText(QStyle::visualRect(layoutDirection(), rect(), textRect),
                     Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine, text());
}

void Chip::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void Chip::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void Chip::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QAbstractButton::changeEvent(event);
}
