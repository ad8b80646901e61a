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
    painter.setPen(QPen(QColor(255, 255, 255, 110), 2.0 * m_scale));
    painter.setBrush(QColor(255, 255, 255, 48));
    painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
    const qreal icon = d * 0.58;
    // The pictogram faces the reading direction: forward is to the right in German.
    MaterialIcons::paint(
        painter, QRectF(circle.center().x() - icon / 2, circle.center().y() - icon / 2, icon, icon),
        QStringLiteral("accessible_forward"), Qt::white, layoutDirection() == Qt::RightToLeft);
}
