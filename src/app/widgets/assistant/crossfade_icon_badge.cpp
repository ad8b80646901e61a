#include "widgets/assistant/crossfade_icon_badge.h"

#include "widgets/kit/animations.h"
#include "widgets/kit/material_icons.h"

#include <QPainter>
#include <QVariantAnimation>

CrossfadeIconBadge::CrossfadeIconBadge(int diameter, std::chrono::milliseconds fadeDuration,
                                       QWidget *parent)
    : QWidget(parent)
    , m_diameter(diameter)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(diameter, diameter);
    m_fade = new QVariantAnimation(this);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->setDuration(int(fadeDuration.count()));
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        update();
    });
}

void CrossfadeIconBadge::setCircle(const QColor &fill, const QColor &border, qreal borderWidth)
{
    m_fill = fill;
    m_border = border;
    m_borderWidth = borderWidth;
    update();
}

void CrossfadeIconBadge::setIcon(const QString &name, const QColor &color)
{
    if (name == m_icon && color == m_color)
        return;
    m_previousIcon = m_icon;
    m_previousColor = m_color;
    m_icon = name;
    m_color = color;
    m_fade->stop();
    if (m_previousIcon.isEmpty() || !Animations::enabled() || !isVisible()) {
        m_progress = 1.0;
    } else {
        m_progress = 0.0;
        m_fade->start();
    }
    setAccessibleDescription(name);
    update();
}

QSize CrossfadeIconBadge::sizeHint() const
{
    return QSize(m_diameter, m_diameter);
}

void CrossfadeIconBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal inset = m_borderWidth / 2.0;
    const QRectF circle = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    painter.setPen(m_borderWidth > 0 ? QPen(m_border, m_borderWidth) : Qt::NoPen);
    painter.setBrush(m_fill);
    painter.drawEllipse(circle);

    const qreal iconSide = m_diameter * 0.55;
    const QRectF iconRect((width() - iconSide) / 2.0, (height() - iconSide) / 2.0, iconSide,
                          iconSide);
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    if (m_progress < 1.0 && !m_previousIcon.isEmpty()) {
        painter.setOpacity(1.0 - m_progress);
        MaterialIcons::paint(painter, iconRect, m_previousIcon, m_previousColor, mirrored);
    }
    painter.setOpacity(m_progress);
    if (!m_icon.isEmpty())
        MaterialIcons::paint(painter, iconRect, m_icon, m_color, mirrored);
}
