#include "widgets/calls/pulsing_avatar.h"

#include "widgets/kit/material_icons.h"

#include <QPainter>
#include <QVariantAnimation>

PulsingAvatar::PulsingAvatar(int diameter, QWidget *parent)
    : QWidget(parent)
    , m_diameter(diameter)
    , m_pulse(new QVariantAnimation(this))
{
    m_pulse->setStartValue(0.0);
    m_pulse->setEndValue(1.0);
    m_pulse->setDuration(1500);
    m_pulse->setLoopCount(-1);
    connect(m_pulse, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    setFixedSize(sizeHint());
}

void PulsingAvatar::setPulsing(bool pulsing)
{
    if (pulsing && m_pulse->state() != QAbstractAnimation::Running)
        m_pulse->start();
    else if (!pulsing)
        m_pulse->stop();
    update();
}

bool PulsingAvatar::isPulsing() const
{
    return m_pulse->state() == QAbstractAnimation::Running;
}

qreal PulsingAvatar::scale() const
{
    return isPulsing() ? 1.0 + 0.1 * m_pulse->currentValue().toReal() : 1.0;
}

QSize PulsingAvatar::sizeHint() const
{
    // Room for the grown circle.
    const int side = int(m_diameter * 1.1) + 2;
    return {side, side};
}

void PulsingAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal diameter = m_diameter * scale();
    const QPointF centre = rect().center();
    const QRectF circle(centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 40));
    painter.drawEllipse(circle);
    painter.setBrush(QColor(255, 255, 255, 70));
    painter.drawEllipse(
        circle.adjusted(diameter * 0.08, diameter * 0.08, -diameter * 0.08, -diameter * 0.08));
    const qreal icon = diameter * 0.5;
    MaterialIcons::paint(painter, QRectF(centre.x() - icon / 2, centre.y() - icon / 2, icon, icon),
                         QStringLiteral("person"), Qt::white);
}
