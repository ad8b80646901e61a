#include "utils/coro/dialog_result.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <coroutine>
#include <memory>

// Named, not anonymous: the awaiter lives in the coroutine frame of an external function.
namespace dialog_result_detail {

struct DialogResultState
{
    std::optional<int> result;
    std::coroutine_handle<> waiter;
    QMetaObject::Connection finished;
    QMetaObject::Connection destroyed;

    void resume()
    {
        QObject::disconnect(finished);
        QObject::disconnect(destroyed);
        // From the event loop, so the dialog's own signal handling completes first.
        QTimer::singleShot(0, [h = waiter] { h.resume(); });
    }
};

struct DialogResultAwaiter
{
    QPointer<QDialog> dialog;
    std::shared_ptr<DialogResultState> state;

    bool await_ready() const noexcept { return !dialog; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        state->waiter = handle;
        state->finished = QObject::connect(dialog, &QDialog::finished, [s = state](int result) {
            s->result = result;
            s->resume();
        });
        state->destroyed =
            QObject::connect(dialog, &QObject::destroyed, [s = state] { s->resume(); });
    }
    std::optional<int> await_resume() const { return state->result; }
};

} // namespace dialog_result_detail

QCoro::Task<std::optional<int>> dialogResult(QDialog *dialog)
{
    // A named awaiter: GCC 12 mishandles aggregate temporaries in co_await expressions.
    dialog_result_detail::DialogResultAwaiter awaiter{
        dialog, std::make_shared<dialog_result_detail::DialogResultState>()};
    co_return co_await awaiter;
}
