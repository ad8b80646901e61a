#include "widgets/appointments/termin_list_area.h"

#include <QScrollBar>
#include <QShortcut>
#include <QWheelEvent>

namespace {
// Two notches of a wheel beyond the top.
constexpr int kTerminPullDistance = 240;
} // namespace

TerminListArea::TerminListArea(QWidget *parent)
    : QScrollArea(parent)
{
    auto *refresh = new QShortcut(QKeySequence::Refresh, this);
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, &TerminListArea::reloadRequested);
}

void TerminListArea::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    QScrollBar *bar = verticalScrollBar();
    if (delta > 0 && bar->value() == bar->minimum()) {
        m_pastTop += delta;
        if (m_pastTop >= kTerminPullDistance) {
            m_pastTop = 0;
            Q_EMIT reloadRequested();
        }
        event->accept();
        return;
    }
    m_pastTop = 0;
    QScrollArea::wheelEvent(event);
}
