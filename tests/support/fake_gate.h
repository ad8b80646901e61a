#pragma once

#include <QCoroTask>

#include <coroutine>
#include <vector>

// A point where a fake's operation waits until the test lets it through: open by default;
// close() makes later operations wait at pass() until open().
class FakeGate
{
public:
    void close() { m_open = false; }
    // Lets every waiting operation through (from the event loop) and keeps the gate open.
    void open();
    bool isOpen() const { return m_open; }
    int waiting() const { return int(m_waiting.size()); }

    QCoro::Task<> pass();

private:
    struct Waiter
    {
        FakeGate *gate;
        bool await_ready() const noexcept { return gate->m_open; }
        void await_suspend(std::coroutine_handle<> handle) { gate->m_waiting.push_back(handle); }
        void await_resume() const noexcept {}
    };

    bool m_open = true;
    std::vector<std::coroutine_handle<>> m_waiting;
};
