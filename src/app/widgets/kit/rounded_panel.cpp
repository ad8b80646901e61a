#include "widgets/kit/rounded_panel.h"

#include "widgets/kit/accessible_control.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kPanelShadowInset = 3;

QPainterPath roundedPanelPath(const QRectF &r, qreal tl, qreal tr, qreal br, qreal bl)
{
    QPainterPath path;
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}
} // namespace

RoundedPanel::RoundedPanel(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void RoundedPanel::setFill(const QColor &fill)
{
    m_fill = fill;
    update();
}

void RoundedPanel::setBorder(const QColor &border, qreal width)
{
    m_border = border;
    m_borderWidth = width;
    update();
}

void RoundedPanel::setRadius(qreal radius)
{
    setCornerRadii(radius, radius, radius, radius);
}

void RoundedPanel::setCornerRadii(qreal topStart, qreal topEnd, qreal bottomEnd, qreal bottomStart)
{
    m_radii[0] = topStart;
    m_radii[1] = topEnd;
    m_radii[2] = bottomEnd;
    m_radii[3] = bottomStart;
    update();
}

void RoundedPanel::setShadow(bool shadow)
{
    m_shadow = shadow;
    const int inset = shadow ? kPanelShadowInset : 0;
    setContentsMargins(0, 0, inset, inset);
    update();
}

void RoundedPanel::setClickable(bool clickable)
{
    m_clickable = clickable;
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(clickable ? Qt::StrongFocus : Qt::NoFocus);
    setAttribute(Qt::WA_Hover, clickable);
    if (clickable && !AccessibleControl::isMarked(this))
        AccessibleControl::mark(this, AccessibleControl::Kind::Button);
}

void RoundedPanel::click()
{
    if (m_clickable)
        Q_EMIT clicked();
}

void RoundedPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal topLeft = rtl ? m_radii[1] : m_radii[0];
    const qreal topRight = rtl ? m_radii[0] : m_radii[1];
    const qreal bottomRight = rtl ? m_radii[3] : m_radii[2];
    const qreal bottomLeft = rtl ? m_radii[2] : m_radii[3];
    const int inset = m_shadow ? kPanelShadowInset : 0;
    const QRectF box =
        QRectF(rect()).adjusted(m_borderWidth / 2, m_borderWidth / 2, -inset - m_borderWidth / 2,
                                -inset - m_borderWidth / 2);
    if (m_shadow) {
        for (int i = inset; i >= 1; --i) {
            painter.fillPath(
                roundedPanelPath(box.translated(0, i), topLeft, topRight, bottomRight, bottomLeft),
                QColor(0, 0, 0, 10));
        }
    }
    const QPainterPath path = roundedPanelPath(box, topLeft, topRight, bottomRight, bottomLeft);
    QColor fill = m_fill;
    if (m_clickable && (m_pressed || m_hovered || hasFocus()))
        fill.setAlphaF(std::min(1.0, fill.alphaF() + (m_pressed ? 0.12 : 0.06)));
    painter.fillPath(path, fill);
    if (m_borderWidth > 0 && m_border.alpha() > 0) {
        painter.setPen(
            QPen(m_border, hasFocus() && m_clickable ? m_borderWidth + 1 : m_borderWidth));
        painter.drawPath(path);
    }
}

void RoundedPanel::mousePressEvent(QMouseEvent *event)
{
    if (!m_clickable || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    update();
}

void RoundedPanel::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_clickable || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const bool wasPressed = m_pressed;
    m_pressed = false;
    update();
    if (wasPressed && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void RoundedPanel::keyPressEvent(QKeyEvent *event)
{
    if (m_clickable
        && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return
            || event->key() == Qt::Key_Enter)) {
        click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void RoundedPanel::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void RoundedPanel::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}
