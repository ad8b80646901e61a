#include "widgets/kit/underlined_link.h"

#include "widgets/kit/ink_ripple.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

UnderlinedLink::UnderlinedLink(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_ripple = new InkRipple(this);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
}

void UnderlinedLink::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void UnderlinedLink::setLabel(const QString &label)
{
    setText(label);
    setAccessibleName(label);
    updateGeometry();
}

QSize UnderlinedLink::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text()) + 12, metrics.height() + 8);
}

void UnderlinedLink::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(m_color);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
    if (hasFocus()) {
        painter.setPen(QPen(m_color, 1.0, Qt::DotLine));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 4, 4);
    m_ripple->paint(painter, shape);
}

void UnderlinedLink::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_ripple->start(event->position());
    QAbstractButton::mousePressEvent(event);
}

void UnderlinedLink::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        // A new size keeps the underline.
        if (!font().underline()) {
            QFont underlined = font();
            underlined.setUnderline(true);
            setFont(underlined);
        }
        updateGeometry();
    }
    QAbstractButton::changeEvent(event);
}
