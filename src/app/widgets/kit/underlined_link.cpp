#include "widgets/kit/underlined_link.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

UnderlinedLink::UnderlinedLink(QWidget *parent)
    : RippleButton(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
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
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 4, 4);
    paintFocusAndRipple(painter, shape, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, m_color,
                        Qt::DotLine);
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
    RippleButton::changeEvent(event);
}
