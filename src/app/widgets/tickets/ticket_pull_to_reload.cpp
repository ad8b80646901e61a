#include "widgets/tickets/ticket_pull_to_reload.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QWheelEvent>

namespace {
// Two notches of a wheel, or a drag of 80 px, past the top.
constexpr int kWheelPull = 240;
constexpr int kDragPull = 80;
} // namespace

TicketPullToReload::TicketPullToReload(QAbstractScrollArea *area, QWidget *scope)
    : QObject(area)
    , m_area(area)
{
    area->viewport()->installEventFilter(this);
    auto *shortcut = new QShortcut(QKeySequence(Qt::Key_F5), scope);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, &TicketPullToReload::reloadRequested);
}

bool TicketPullToReload::atTop() const
{
    return m_area && m_area->verticalScrollBar()->value() <= m_area->verticalScrollBar()->minimum();
}

bool TicketPullToReload::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Wheel: {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        const bool sameGesture = m_lastWheel.isValid() && m_lastWheel.elapsed() < 600;
        m_lastWheel.start();
        if (!sameGesture) {
            m_wheelPull = 0;
            m_wheelFired = false;
        }
        if (wheel->angleDelta().y() <= 0 || !atTop()) {
            m_wheelPull = 0;
            break;
        }
        m_wheelPull += wheel->angleDelta().y();
        // Once per gesture: the rest of a fast spin does not reload again.
        if (m_wheelPull >= kWheelPull && !m_wheelFired) {
            m_wheelFired = true;
            Q_EMIT reloadRequested();
        }
        break;
    }
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        m_dragging = mouse->button() == Qt::LeftButton && atTop();
        m_dragFired = false;
        m_dragStart = mouse->position().toPoint();
        break;
    }
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_dragging && !m_dragFired && mouse->position().y() - m_dragStart.y() >= kDragPull) {
            m_dragFired = true;
            Q_EMIT reloadRequested();
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        m_dragging = false;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
