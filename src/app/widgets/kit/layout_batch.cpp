#include "widgets/kit/layout_batch.h"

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
    // A change made meanwhile has already asked for a layout pass (a posted layout request),
    // which finds the layout enabled again.
    if (m_widget && m_widget->layout() && m_wasEnabled)
        m_widget->layout()->setEnabled(true);
}
