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

class QNetworkReply;

// Follows one QNetworkReply for the request client: enforces the connection time-out and the
// caller's whole-request limit, notes when the final answer's head has arrived (redirects that
// Qt follows do not count), collects the TLS errors and turns a failure into a NetworkError.
// Lives as a child of the reply.
class HttpReplyWatch : public QObject
{
    Q_OBJECT
public:
    HttpReplyWatch(QNetworkReply *reply, std::chrono::milliseconds connectionTimeout,
                   std::optional<std::chrono::milliseconds> requestTimeout);
    // Waiters of a reply that goes away early are resumed; they find the reply gone.
    ~HttpReplyWatch() override;

    // The limits of long transfers (HttpRequest::stallTimeout, headTimeout, bodyStallTimeout).
    void setTransferLimits(std::optional<std::chrono::milliseconds> stall,
                           std::optional<std::chrono::milliseconds> head,
                           std::optional<std::chrono::milliseconds> bodyStall);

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
    void onUploadProgress(qint64 sent, qint64 total);
    void onSendingDone();
    void onBodyProgress();
    void onMetaData();
    void onFinished();
    void abortFor(bool &reason);
    void notifyWaiters();

    QPointer<QNetworkReply> m_reply;
    QTimer m_connectTimer;
    QTimer m_requestTimer;
    std::optional<std::chrono::milliseconds> m_requestTimeout;
    // One timer for the transfer limits: sending, then the head, then the body.
    QTimer m_transferTimer;
    enum class Phase { Sending, AwaitingHead, Body } m_phase = Phase::Sending;
    std::optional<std::chrono::milliseconds> m_stallTimeout;
    std::optional<std::chrono::milliseconds> m_headTimeout;
    std::optional<std::chrono::milliseconds> m_bodyStallTimeout;
    qint64 m_bytesSent = 0;
    bool m_transferTimedOut = false;
    std::chrono::milliseconds m_transferLimitHit{0};
    Phase m_transferPhaseHit = Phase::Sending;
    QList<QSslError> m_sslErrors;
    bool m_connected = false;
    bool m_headReceived = false;
    bool m_finished = false;
    bool m_connectionTimedOut = false;
    bool m_requestTimedOut = false;
    std::vector<std::coroutine_handle<>> m_waiters;
};
