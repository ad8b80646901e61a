#include "support/fake_gate.h"

#include <QTimer>

#include <utility>

void FakeGate::open()
{
    m_open = true;
    for (const auto handle : std::exchange(m_waiting, {}))
        QTimer::singleShot(0, [handle] { handle.resume(); });
}

QCoro::Task<> FakeGate::pass()
{
    // A named awaiter: GCC 12 mishandles aggregate temporaries in co_await expressions.
    Waiter waiter{this};
    co_await waiter;
}
