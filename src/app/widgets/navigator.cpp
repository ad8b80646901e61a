#include "widgets/navigator.h"

Navigator::Navigator(QWidget *parent)
    : QStackedWidget(parent)
{
}

void Navigator::push(QWidget *page)
{
    addWidget(page);
    setCurrentWidget(page);
    Q_EMIT stackChanged();
}

void Navigator::replaceTop(QWidget *page)
{
    QWidget *old = top();
    addWidget(page);
    setCurrentWidget(page);
    if (old) {
        removeWidget(old);
        old->deleteLater();
    }
    Q_EMIT stackChanged();
}

void Navigator::replaceAll(QWidget *page)
{
    while (count() > 0) {
        QWidget *old = widget(0);
        removeWidget(old);
        old->deleteLater();
    }
    push(page);
}

bool Navigator::pop()
{
    if (count() <= 1)
        return false;
    QWidget *old = top();
    removeWidget(old);
    old->deleteLater();
    setCurrentIndex(count() - 1);
    Q_EMIT stackChanged();
    return true;
}

QWidget *Navigator::top() const
{
    return count() > 0 ? widget(count() - 1) : nullptr;
}
