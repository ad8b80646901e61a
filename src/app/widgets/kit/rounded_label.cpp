#include "widgets/kit/rounded_label.h"

#include <QPainter>

RoundedLabel::RoundedLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setForegroundRole(QPalette::WindowText);
}

void RoundedLabel::setColors(const QColor &background, const QColor &foreground)
{
    m_background = background;
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, foreground);
    setPalette(palette);
    update();
}

void RoundedLabel::setRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void RoundedLabel::paintEvent(QPaintEvent *event)
{
    if (m_background.alpha() > 0) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_background);
        painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }
    QLabel::paintEvent(event);
}
