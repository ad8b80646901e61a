#pragma once

#include <QPointer>
#include <QWidget>

// Several visibility changes under one widget, laid out once. Showing a child makes Qt lay out
// the parent's layout at once, again for every child shown; while a LayoutBatch lives, the
// widget's layout waits, and the widget is laid out once when the event loop next runs (as
// after any other change of its contents).
class LayoutBatch
{
public:
    explicit LayoutBatch(QWidget *widget);
    ~LayoutBatch();
    LayoutBatch(const LayoutBatch &) = delete;
    LayoutBatch &operator=(const LayoutBatch &) = delete;

private:
    QPointer<QWidget> m_widget;
    bool m_wasEnabled = false;
};
