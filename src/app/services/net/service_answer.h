#pragma once

#include "services/net/service_failure.h"

#include <QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

// What an operation at a service's boundary answers: its value, or a ServiceFailure that says
// why there is none. Nothing a page awaits throws; the page tests the answer:
//
//     const ServiceAnswer<DokumenteList> answer = co_await RecordsService::instance().load();
//     if (!answer)
//         showError(getUserFriendlyError(l10n, answer.failure(), tag));
//     else
//         show(answer.value());
template <typename T> class ServiceAnswer
{
public:
    ServiceAnswer(T value)
        : m_state(std::in_place_index<0>, std::move(value))
    {}
    ServiceAnswer(ServiceFailure failure)
        : m_state(std::in_place_index<1>, std::move(failure))
    {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }
    // A refusal by the server (ServiceFailure::Kind::Refused).
    bool refused() const { return !ok() && failure().isRefusal(); }
    // A refusal's message from the server; nothing for a value or another failure.
    std::optional<QString> refusalMessage() const
    {
        return refused() ? failure().message() : std::nullopt;
    }

    // Only on an answer that is ok().
    const T &value() const & { return std::get<0>(m_state); }
    T &value() & { return std::get<0>(m_state); }
    T &&value() && { return std::get<0>(std::move(m_state)); }
    const T *operator->() const { return &value(); }
    T *operator->() { return &value(); }
    const T &operator*() const & { return value(); }

    // Only on an answer that is not ok().
    const ServiceFailure &failure() const { return std::get<1>(m_state); }

private:
    std::variant<T, ServiceFailure> m_state;
};

// An operation that answers no value: done, or why not.
template <> class ServiceAnswer<void>
{
public:
    ServiceAnswer() = default;
    ServiceAnswer(ServiceFailure failure)
        : m_failure(std::move(failure))
    {}

    bool ok() const { return !m_failure.has_value(); }
    explicit operator bool() const { return ok(); }
    bool refused() const { return !ok() && m_failure->isRefusal(); }
    std::optional<QString> refusalMessage() const
    {
        return refused() ? m_failure->message() : std::nullopt;
    }
    const ServiceFailure &failure() const { return *m_failure; }

private:
    std::optional<ServiceFailure> m_failure;
};

// Runs a task that may throw and answers its value or what its exception stands for. The
// services' own way of keeping exceptions inside.
template <typename T> QCoro::Task<ServiceAnswer<T>> serviceAnswerOf(QCoro::Task<T> task)
{
    std::exception_ptr error;
    try {
        T value = co_await std::move(task);
        co_return ServiceAnswer<T>(std::move(value));
    } catch (...) {
        error = std::current_exception();
    }
    co_return ServiceAnswer<T>(ServiceFailure::fromException(error));
}

inline QCoro::Task<ServiceAnswer<void>> serviceAnswerOf(QCoro::Task<> task)
{
    std::exception_ptr error;
    try {
        co_await std::move(task);
        co_return ServiceAnswer<void>();
    } catch (...) {
        error = std::current_exception();
    }
    co_return ServiceAnswer<void>(ServiceFailure::fromException(error));
}

// Awaits an answer that may throw and reads it with `read` (which may throw on an answer of the
// wrong shape): what throws on the way becomes the failure. (A plain function: a coroutine
// frame must not hold a lambda's type, which has no linkage.)
template <typename T, typename Fetched>
QCoro::Task<ServiceAnswer<T>>
serviceRead(QCoro::Task<Fetched> fetch,
            std::type_identity_t<ServiceAnswer<T> (*)(const Fetched &)> read)
{
    std::exception_ptr error;
    try {
        const Fetched fetched = co_await std::move(fetch);
        co_return ServiceAnswer<T>(read(fetched));
    } catch (...) {
        error = std::current_exception();
    }
    co_return ServiceAnswer<T>(ServiceFailure::fromException(error));
}
