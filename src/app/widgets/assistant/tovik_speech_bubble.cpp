#include "widgets/assistant/tovik_speech_bubble.h"

#include <QPainter>
#include <QPainterPath>

TovikSpeechBubble::TovikSpeechBubble(QWidget *parent)
    : QWidget(parent)
{}

void TovikSpeechBubble::setRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void TovikSpeechBubble::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal big = m_radius;
    const qreal small = 4.0;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Corner radii: top-left, top-right, bottom-right, bottom-left.
    const qreal tl = rtl ? big : small;
    const qreal tr = rtl ? small : big;
    QPainterPath path;
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    path.quadTo(r.right(), r.top(), r.right(), r.top() + tr);
    path.lineTo(r.right(), r.bottom() - big);
    path.quadTo(r.right(), r.bottom(), r.right() - big, r.bottom());
    path.lineTo(r.left() + big, r.bottom());
    path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - big);
    path.lineTo(r.left(), r.top() + tl);
    path.quadTo(r.left(), r.top(), r.left() + tl, r.top());
    path.closeSubpath();
    // A soft shadow under the white box.
    painter.fillPath(path.translated(0, 2), QColor(0, 0, 0, 28));
    painter.fillPath(path, Qt::white);
}
