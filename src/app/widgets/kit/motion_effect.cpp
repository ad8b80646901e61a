#include "widgets/kit/motion_effect.h"

#include <QPainter>

MotionEffect::MotionEffect(QObject *parent)
    : QGraphicsEffect(parent)
{}

void MotionEffect::setOpacity(qreal opacity)
{
    m_opacity = opacity;
    update();
}

void MotionEffect::setShift(QPointF shift)
{
    m_shift = shift;
    updateBoundingRect();
    update();
}

void MotionEffect::setScale(qreal scale)
{
    m_scale = scale;
    update();
}

bool MotionEffect::isIdentity() const
{
    return qFuzzyCompare(m_opacity, 1.0) && m_shift.isNull() && qFuzzyCompare(m_scale, 1.0);
}

QRectF MotionEffect::boundingRectFor(const QRectF &rect) const
{
    const QPointF offset(m_shift.x() * rect.width(), m_shift.y() * rect.height());
    return rect.united(rect.translated(offset));
}

void MotionEffect::draw(QPainter *painter)
{
    if (isIdentity()) {
        drawSource(painter);
        return;
    }
    if (m_opacity <= 0.0)
        return;
    QPoint origin;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &origin);
    const QRectF source = sourceBoundingRect(Qt::LogicalCoordinates);
    painter->save();
    painter->setOpacity(painter->opacity() * m_opacity);
    painter->translate(m_shift.x() * source.width(), m_shift.y() * source.height());
    if (!qFuzzyCompare(m_scale, 1.0)) {
        painter->translate(source.center());
        painter->scale(m_scale, m_scale);
        painter->translate(-source.center());
    }
    painter->drawPixmap(origin, pixmap);
    painter->restore();
}
