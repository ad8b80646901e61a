#include "widgets/kit/ripple_button.h"

#include "widgets/kit/ink_ripple.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

RippleButton::RippleButton(QWidget *parent, QColor rippleColor)
    : QAbstractButton(parent)
    , m_ripple(new InkRipple(this, rippleColor))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

void RippleButton::paintFocusAndRipple(QPainter &painter, const QPainterPath &shape,
                                       const QRectF &box, qreal radius, QColor ringColor,
                                       Qt::PenStyle ringStyle) const
{
    if (hasFocus()) {
        painter.setPen(QPen(ringColor, 1.0, ringStyle));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, radius, radius);
    }
    m_ripple->paint(painter, shape);
}

void RippleButton::passClicksThrough(const QList<QWidget *> &parts)
{
    for (QWidget *part : parts)
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RippleButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_ripple->start(event->position());
    QAbstractButton::mousePressEvent(event);
}
