#include "widgets/calls/call_round_button.h"

#include "widgets/kit/material_icons.h"
#include "widgets/kit/theme.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int labelGap = 8;

} // namespace

CallRoundButton::CallRoundButton(int diameter, QWidget *parent)
    : QAbstractButton(parent)
    , m_diameter(diameter)
    , m_circle(Qt::white)
    , m_icon(Qt::black)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFont(Theme::font(0.9));
}

void CallRoundButton::setIconName(const QString &name)
{
    m_iconName = name;
    update();
}

void CallRoundButton::setLabel(const QString &label)
{
    m_label = label;
    setText(label);
    setAccessibleName(label);
    updateGeometry();
    update();
}

void CallRoundButton::setColors(const QColor &circle, const QColor &icon)
{
    m_circle = circle;
    m_icon = icon;
    update();
}

void CallRoundButton::setLabelColor(const QColor &color)
{
    m_labelColor = color;
    update();
}

QSize CallRoundButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int width = std::max(m_diameter, metrics.horizontalAdvance(m_label) + 8);
    return {width, m_diameter + labelGap + metrics.height()};
}

void CallRoundButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle((width() - m_diameter) / 2.0, 0, m_diameter, m_diameter);
    QColor fill = m_circle;
    if (isDown())
        fill = fill.darker(115);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(circle);
    if (hasFocus()) {
        painter.setPen(QPen(QColor(255, 255, 255, 200), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle.adjusted(-3, -3, 3, 3));
    }
    const qreal iconSize = m_diameter * 0.45;
    const QRectF iconRect(circle.center().x() - iconSize / 2, circle.center().y() - iconSize / 2,
                          iconSize, iconSize);
    MaterialIcons::paint(painter, iconRect, m_iconName, m_icon);
    painter.setPen(m_labelColor);
    painter.setFont(font());
    painter.drawText(QRectF(0, m_diameter + labelGap, width(), height() - m_diameter - labelGap),
                     Qt::AlignHCenter | Qt::AlignTop, m_label);
}
