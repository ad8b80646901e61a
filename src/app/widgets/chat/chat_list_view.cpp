/*
 * Draws a rounded panel behind the list's rows. event() paints it on the list widget itself before
 * the base class handles the event, and the viewport on top leaves its background unfilled so the
 * panel shows through. paintPanel() redraws its kept image only when the size or pixel ratio
 * differs.
 */
#include "widgets/chat/chat_list_view.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal chatListRadius = 12;
const QColor chatListFill(245, 245, 247, 200);

QPainterPath chatListPanel(const QRectF &r)
{
    // arcTo() takes the full circle's box, hence 24 for a radius of 12. Angles count anticlockwise
    // from three o'clock, so each sweep of -90 turns a corner clockwise.
    const qreal d = 2 * chatListRadius;
    QPainterPath path;
    path.moveTo(r.left() + chatListRadius, r.top());
    path.lineTo(r.right() - chatListRadius, r.top());
    path.arcTo(r.right() - d, r.top(), d, d, 90, -90);
    path.lineTo(r.right(), r.bottom() - chatListRadius);
    path.arcTo(r.right() - d, r.bottom() - d, d, d, 0, -90);
    path.lineTo(r.left() + chatListRadius, r.bottom());
    path.arcTo(r.left(), r.bottom() - d, d, d, 270, -90);
    path.lineTo(r.left(), r.top() + chatListRadius);
    path.arcTo(r.left(), r.top(), d, d, 180, -90);
    path.closeSubpath();
    return path;
}

} // namespace

ChatListView::ChatListView(QWidget *parent)
    : QListView(parent)
{
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
}

bool ChatListView::event(QEvent *event)
{
    // The list's own paint event (its viewport's go to paintEvent()): the panel under the rows.
    if (event->type() == QEvent::Paint)
        paintPanel();
    return QListView::event(event);
}

void ChatListView::paintPanel()
{
    const qreal ratio = devicePixelRatioF();
    // The image's size is in device pixels: a 300 by 400 list at ratio 1.5 needs 450 by 600. A
    // null image at the start fails the test, so the first paint draws it.
    if (m_panel.size() != size() * ratio || m_panel.devicePixelRatio() != ratio) {
        m_panel = QPixmap(size() * ratio);
        m_panel.setDevicePixelRatio(ratio);
        // A new pixmap's content is undefined, and the fill below leaves the corners uncovered.
        m_panel.fill(Qt::transparent);
        QPainter panelPainter(&m_panel);
        panelPainter.setRenderHint(QPainter::Antialiasing);
        panelPainter.fillPath(chatListPanel(QRectF(rect())), chatListFill);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_panel);
}
