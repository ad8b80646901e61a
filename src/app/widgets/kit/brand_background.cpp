#include "widgets/kit/brand_background.h"

#include <QLinearGradient>
#include <QPainter>

BrandBackground::BrandBackground(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BrandBackground::setColors(const QColor &topColor, const QColor &middleColor,
                                const QColor &bottomColor)
{
    m_top = topColor;
    m_middle = middleColor;
    m_bottom = bottomColor;
    update();
}

void BrandBackground::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_top.alpha() < 255 || m_middle.alpha() < 255 || m_bottom.alpha() < 255)
        painter.fillRect(rect(), Qt::white);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0.0, m_top);
    gradient.setColorAt(0.5, m_middle);
    gradient.setColorAt(1.0, m_bottom);
    painter.fillRect(rect(), gradient);
}
