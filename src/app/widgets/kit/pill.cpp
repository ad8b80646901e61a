#include "widgets/kit/pill.h"

#include "widgets/kit/banded_paint.h"

#include "widgets/kit/material_icons.h"
#include "widgets/kit/theme.h"

#include <QPainter>
#include <QStyle>

namespace {
constexpr int kPillHeight = 24;
constexpr int kPillIconSize = 14;
} // namespace

Pill::Pill(const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_background(Theme::scheme().secondaryContainer)
    , m_foreground(Theme::scheme().onSecondaryContainer)
{
    setFont(Theme::font(12.0 / 14.0, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setText(text);
}

void Pill::setText(const QString &text)
{
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void Pill::setIconName(const QString &name)
{
    m_iconName = name;
    updateGeometry();
    update();
}

void Pill::setColors(const QColor &background, const QColor &foreground)
{
    m_background = background;
    m_foreground = foreground;
    update();
}

void Pill::setBorder(const QColor &border)
{
    m_border = border;
    update();
}

QSize Pill::sizeHint() const
{
    int width = 10 + fontMetrics().horizontalAdvance(m_text) + 10;
    if (!m_iconName.isEmpty())
        width += kPillIconSize + 4 - 4;
    return QSize(width, kPillHeight);
}

void Pill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(m_border.alpha() > 0 ? QPen(m_border, 1.0) : QPen(Qt::NoPen));
    painter.setBrush(m_background);
    const QRectF r =
        m_border.alpha() > 0 ? QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5) : QRectF(rect());
    // Its round ends make many spans a row: banded, the fill stays on the GUI thread.
    BandedPaint::paint(&painter, rect(),
                       [&] { painter.drawRoundedRect(r, r.height() / 2.0, r.height() / 2.0); });
    int x = 10;
    if (!m_iconName.isEmpty()) {
        x = 6;
        const QRect iconRect(x, (height() - kPillIconSize) / 2, kPillIconSize, kPillIconSize);
        MaterialIcons::paint(painter, QStyle::visualRect(layoutDirection(), rect(), iconRect),
                             m_iconName, m_foreground);
        x += kPillIconSize + 4;
    }
    const QRect textRect(x, 0, width() - x - 10, height());
    painter.setPen(m_foreground);
    painter.setFont(font());
    painter.drawText(QStyle::visualRect(layoutDirection(), rect(), textRect),
                     Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine, m_text);
}
