#include "widgets/assistant/tovik_mascot.h"

#include "widgets/kit/material_icons.h"

#include <QPainter>

#include <cmath>

TovikMascot::TovikMascot(qreal scale, QWidget *parent)
    : QWidget(parent)
    , m_scale(scale)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Tovik"));
}

void TovikMascot::setScale(qreal scale)
{
    m_scale = scale;
    updateGeometry();
    update();
}

void TovikMascot::setIconName(const QString &name)
{
    m_iconName = name;
    update();
}

void TovikMascot::setColors(const QColor &fill, const QColor &outline, const QColor &icon)
{
    m_fill = fill;
    m_outline = outline;
    m_icon = icon;
    update();
}

QSize TovikMascot::sizeHint() const
{
    const int side = int(std::ceil(diameter()));
    return QSize(side, side);
}

void TovikMascot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal d = diameter();
    const QRectF circle((width() - d) / 2.0, (height() - d) / 2.0, d, d);
    painter.setPen(QPen(m_outline, 2.0 * m_scale));
    painter.setBrush(m_fill);
    painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
    const qreal icon = d * 0.58;
    // The pictogram faces the reading direction: forward is to the right in German.
    MaterialIcons::paint(
        painter, QRectF(circle.center().x() - icon / 2, circle.center().y() - icon / 2, icon, icon),
        m_iconName, m_icon, layoutDirection() == Qt::RightToLeft);
}
