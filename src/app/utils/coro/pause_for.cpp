#include "utils/coro/pause_for.h"

#include "utils/app_timer.h"

#include <QTimer>

#include <coroutine>
#include <memory>

// Not in an anonymous namespace: GCC puts the awaiter into the coroutine's frame type, which
// must not use internal linkage.
namespace pause_detail {

struct PauseAwaiter
{
    AppTimer *timer;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        QObject::connect(timer, &AppTimer::timeout, timer, [handle] {
            // From the event loop, not inside the timer's signal: the resumed side deletes it.
            QTimer::singleShot(0, [handle] { handle.resume(); });
        });
    }
    void await_resume() const noexcept {}
};

} // namespace pause_detail

QCoro::Task<> pauseFor(std::chrono::milliseconds delay)
{
    const std::unique_ptr<AppTimer> timer(AppTimer::create(nullptr));
    timer->setSingleShot(true);
    timer->start(delay);
    // A named awaiter (rule 1 of the README).
    pause_detail::PauseAwaiter awaiter{timer.get()};
    co_await awaiter;
}
