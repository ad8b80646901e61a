#pragma once

#include <QCoroTask>

#include <utility>

// Starts a task that nobody awaits (a fire-and-forget step: a poll tick, a reload after a
// notice). The task runs on by itself; an exception that escapes it is logged under `tag`
// instead of vanishing with the dropped task. Read utils/coro/README.md first.
void detach(QCoro::Task<> task, const char *tag);

template <typename T> void detach(QCoro::Task<T> task, const char *tag)
{
    detach(
        [](QCoro::Task<T> inner) -> QCoro::Task<> { co_await std::move(inner); }(std::move(task)),
        tag);
}
