#include "widgets/kit/brand_background.h"

#include <QLinearGradient>
#include <QPainter>

BrandBackground::BrandBackground(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BrandBackground::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0.0, QColor::fromRgb(top));
    gradient.setColorAt(0.5, QColor::fromRgb(middle));
    gradient.setColorAt(1.0, QColor::fromRgb(bottom));
    painter.fillRect(rect(), gradient);
}
