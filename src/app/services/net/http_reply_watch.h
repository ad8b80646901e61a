#pragma once

#include "services/net/network_error.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslError>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <optional>
#include <vector>

class AppTimer;
class QNetworkReply;

// Follows one QNetworkReply for the request client: enforces the connection time-out, the
// caller's whole-request limit and its stall limit (no byte moving either way), notes when the
// final answer's head has arrived (redirects that Qt follows do not count), collects the TLS errors
// and turns a failure into a NetworkError. Lives as a child of the reply.
class HttpReplyWatch : public QObject
{
    Q_OBJECT
public:
    HttpReplyWatch(QNetworkReply *reply, std::chrono::milliseconds connectionTimeout,
                   std::optional<std::chrono::milliseconds> requestTimeout,
                   std::optional<std::chrono::milliseconds> stallTimeout = {});
    // Waiters of a reply that goes away early are resumed; they find the reply gone.
    ~HttpReplyWatch() override;

    // The limits of one phase (HttpRequest::headTimeout, bodyStallTimeout): the wait for the
    // answer's head, counted from the end of sending, during which the stall limit rests; and
    // the longest silence of the body once the head has come.
    void setPhaseLimits(std::optional<std::chrono::milliseconds> headTimeout,
                        std::optional<std::chrono::milliseconds> bodyStallTimeout);

    bool headReceived() const { return m_headReceived; }
    bool isFinished() const { return m_finished; }
    // Finished without an answer, or the answer broke off. An answer with an error status is
    // not a failure.
    bool failed() const;
    NetworkError error() const;

    // co_await resumes the caller after the next change (head, data, end), from the event loop.
    struct ChangeAwaiter
    {
        HttpReplyWatch *watch;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { watch->m_waiters.push_back(handle); }
        void await_resume() const noexcept {}
    };
    ChangeAwaiter nextChange() { return ChangeAwaiter{this}; }

private:
    void markConnected();
    void noteMovement();
    void onUploadProgress(qint64 sent, qint64 total);
    void onSendingDone();
    std::optional<std::chrono::milliseconds> currentStallLimit() const;
    void onMetaData();
    void onFinished();
    void abortFor(bool &reason);
    void notifyWaiters();

    QPointer<QNetworkReply> m_reply;
    // The connection time-out belongs to the transport and runs on the wall clock; the
    // caller's limits (whole request, stall, head) are behaviour and run on the app's timers
    // (tests drive them with ManualTimers, whose jumps must not break connections that are
    // still coming up).
    QTimer m_connectTimer;
    AppTimer *m_requestTimer = nullptr;
    AppTimer *m_stallTimer = nullptr;
    AppTimer *m_headTimer = nullptr;
    std::chrono::milliseconds m_stallLimitRunning{0};
    std::optional<std::chrono::milliseconds> m_requestTimeout;
    std::optional<std::chrono::milliseconds> m_stallTimeout;
    std::optional<std::chrono::milliseconds> m_headTimeout;
    std::optional<std::chrono::milliseconds> m_bodyStallTimeout;
    enum class Phase { Sending, AwaitingHead, Body } m_phase = Phase::Sending;
    Phase m_stallPhase = Phase::Sending;
    std::chrono::milliseconds m_stallLimitHit{0};
    QList<QSslError> m_sslErrors;
    bool m_connected = false;
    bool m_headReceived = false;
    bool m_finished = false;
    bool m_connectionTimedOut = false;
    bool m_requestTimedOut = false;
    bool m_stalled = false;
    bool m_headTimedOut = false;
    std::vector<std::coroutine_handle<>> m_waiters;
};
