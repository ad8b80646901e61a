#include "widgets/kit/progress_ring.h"

#include "widgets/kit/animations.h"
#include "widgets/kit/theme.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

ProgressRing::ProgressRing(int diameter, QWidget *parent)
    : QWidget(parent)
    , m_diameter(diameter)
    , m_color(Theme::scheme().primary)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_spin = new QVariantAnimation(this);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(1.0);
    m_spin->setDuration(1400);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_phase = value.toReal();
        update();
    });
}

void ProgressRing::setColor(const QColor &color)
{
    m_color = color;
    update();
}

bool ProgressRing::isSpinning() const
{
    return m_spin->state() == QAbstractAnimation::Running;
}

QSize ProgressRing::sizeHint() const
{
    return QSize(m_diameter, m_diameter);
}

void ProgressRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = std::max(2.0, m_diameter / 10.0);
    const qreal side = std::min(width(), height()) - stroke;
    const QRectF circle((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    QPen pen(m_color, stroke, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    // The arc turns once per cycle while its length breathes between a quarter and three
    // quarters of the circle.
    const qreal start = 90.0 - 360.0 * m_phase * 2.0;
    const qreal span = 90.0 + 180.0 * (0.5 - 0.5 * std::cos(m_phase * 2.0 * M_PI));
    painter.drawArc(circle, int(start * 16), int(-span * 16));
}

void ProgressRing::showEvent(QShowEvent *)
{
    if (Animations::enabled())
        m_spin->start();
    else
        m_phase = 0.5;
}

void ProgressRing::hideEvent(QHideEvent *)
{
    m_spin->stop();
}
