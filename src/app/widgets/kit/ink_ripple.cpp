#include "widgets/kit/ink_ripple.h"

#include "widgets/kit/animations.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QWidget>

#include <cmath>

InkRipple::InkRipple(QWidget *host, QColor color)
    : QObject(host)
    , m_host(host)
    , m_color(color)
{
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(450);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        if (m_host)
            m_host->update();
    });
}

void InkRipple::start(const QPointF &origin)
{
    if (!Animations::enabled())
        return;
    m_origin = origin;
    m_progress = 0.0;
    m_animation->stop();
    m_animation->start();
}

bool InkRipple::isRunning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void InkRipple::paint(QPainter &painter, const QPainterPath &shape) const
{
    if (!isRunning() || !m_host)
        return;
    const QRectF bounds = shape.boundingRect();
    // Far enough to reach the farthest corner from the press point.
    const qreal reach =
        std::hypot(std::max(m_origin.x() - bounds.left(), bounds.right() - m_origin.x()),
                   std::max(m_origin.y() - bounds.top(), bounds.bottom() - m_origin.y()));
    QColor color = m_color;
    color.setAlphaF(m_color.alphaF() * (1.0 - m_progress));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(shape);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const qreal radius = reach * m_progress;
    painter.drawEllipse(m_origin, radius, radius);
    painter.restore();
}
