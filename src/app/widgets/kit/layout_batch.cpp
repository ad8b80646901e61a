#include "widgets/kit/layout_batch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>

LayoutBatch::LayoutBatch(QWidget *widget)
    : m_widget(widget)
{
    if (m_widget && m_widget->layout()) {
        m_wasEnabled = m_widget->layout()->isEnabled();
        m_widget->layout()->setEnabled(false);
    }
}

LayoutBatch::~LayoutBatch()
{
    if (!m_widget || !m_widget->layout() || !m_wasEnabled)
        return;
    m_widget->layout()->setEnabled(true);
    // A change made meanwhile posted a layout request; but if the event loop ran inside the
    // batch, the disabled layout swallowed that request and later changes post none. Asking
    // again is free: Qt folds pending layout requests into one, and an up-to-date layout
    // returns at once.
    QCoreApplication::postEvent(m_widget, new QEvent(QEvent::LayoutRequest));
}
