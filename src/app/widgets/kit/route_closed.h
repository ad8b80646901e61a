#pragma once

#include <QCoroTask>
#include <QObject>

class QWidget;

// Waits until the Navigator has removed a page or dialog (popped, replaced, or the whole
// stack replaced), or the widget is gone. A coroutine that pushed a page awaits it:
//
//     navigator->push(page);
//     co_await RouteClosed::wait(page);
//     if (!shown) co_return;
class RouteClosed : public QObject
{
    Q_OBJECT
public:
    static QCoro::Task<> wait(QWidget *route);

Q_SIGNALS:
    void closed();

private:
    RouteClosed() = default;
    // Emits closed() once: the waiting coroutine must be woken exactly once.
    void fire();

    bool m_fired = false;
};
