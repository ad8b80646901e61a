#include "services/chat/chat_service.h"

#include "services/api/api_service.h"
#include "services/chat/chat_client_frames.h"
#include "services/chat/chat_frame_decoder.h"
#include "services/core/app_settings.h"
#include "services/core/http_client_factory.h"
#include "services/core/logger_service.h"
#include "services/net/network_error.h"
#include "services/session/notification_service.h"
#include "utils/app_timer.h"
#include "utils/coro/detach.h"
#include "utils/coro/shared_result.h"
#include "utils/service_holder.h"

#include <QRandomGenerator>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>

namespace {

const QString chatWsTag = QStringLiteral("WS");
const QString chatTag = QStringLiteral("CHAT");
// The receive log shows the start of each frame only, so call descriptions and long messages
// do not flood the log buffer.
constexpr qsizetype chatReceiveLogLength = 100;
// A socket that was asked to close cleanly but never finishes is cut off after this.
constexpr std::chrono::milliseconds chatCloseGrace{5'000};

// The failure behind a close that ended a broken exchange (a frame that breaks the protocol,
// text that is not UTF-8, a message over the size limit), or nothing for an ordinary close.
std::optional<QString> chatBrokenClose(const QWebSocket *socket)
{
    if (!socket)
        return std::nullopt;
    switch (socket->closeCode()) {
    case QWebSocketProtocol::CloseCodeProtocolError:
    case QWebSocketProtocol::CloseCodeDatatypeNotSupported:
    case QWebSocketProtocol::CloseCodeWrongDatatype:
    case QWebSocketProtocol::CloseCodeTooMuchData:
        return QStringLiteral("WebSocketException: ") + socket->closeReason()
               + QStringLiteral(" (close code %1)").arg(int(socket->closeCode()));
    default:
        return std::nullopt;
    }
}

LoggerService &chatLog()
{
    return LoggerService::instance();
}

} // namespace

// One `connect` waiting for the verdict on "auth", until its own deadline. The coroutine is
// resumed from the event loop, never inside the frame handling that settled it.
struct ChatService::Waiter
{
    std::shared_ptr<SharedResult<bool>> verdict = std::make_shared<SharedResult<bool>>();
    AppTimer *deadline = nullptr;

    void settle(bool value)
    {
        if (verdict->isSettled())
            return;
        if (deadline) {
            deadline->stop();
            deadline->deleteLater();
            deadline = nullptr;
        }
        verdict->settle(value);
    }
};

ChatService &ChatService::instance()
{
    // Never destroyed: its socket and timers must not outlive the event loop at exit.
    static ChatService *service = new ChatService;
    static const bool held =
        ServiceHolder::enter(QStringLiteral("ChatService"),
                             {QStringLiteral("LoggerService"),
                              QStringLiteral("NotificationService"), QStringLiteral("ApiService")},
                             &ChatService::resetForTests);
    Q_UNUSED(held);
    return *service;
}

ChatService::ChatService() = default;

void ChatService::resetForTests()
{
    ChatService &service = instance();
    service.forgetIdentity();
    service.m_number.reset();
    service.m_guest = false;
    service.m_jitter = {};
}

void ChatService::dropTimer(QPointer<AppTimer> &timer)
{
    // Timers are made when needed, so each comes from the timer source of its time (tests
    // replace it), and they end with their use.
    if (!timer)
        return;
    timer->stop();
    timer->deleteLater();
    timer.clear();
}

// ---- Connecting ------------------------------------------------------------------------

QCoro::Task<bool> ChatService::connect(QString mitgliedernummer)
{
    return connectAs(Identity{std::move(mitgliedernummer), false});
}

QCoro::Task<bool> ChatService::connectAsGuest(QString guestNumber)
{
    return connectAs(Identity{std::move(guestNumber), true});
}

QCoro::Task<bool> ChatService::connectAs(Identity identity)
{
    chatLog().info(QStringLiteral("WebSocket connect(") + identity.number
                       + QStringLiteral(") called"),
                   chatWsTag);
    const bool sameIdentity = m_active && m_number == identity.number && m_guest == identity.guest;
    if (sameIdentity && m_isConnected) {
        chatLog().info(QStringLiteral("Already connected, returning true"), chatWsTag);
        co_return true;
    }
    const bool switched = m_active && !sameIdentity;
    if (switched) {
        // Another member or a guest: nothing of the old identity may reach the new one.
        forgetIdentity();
    }
    m_active = true;
    m_number = identity.number;
    m_guest = identity.guest;

    std::shared_ptr<Waiter> waiter = addWaiter();
    // A socket still waiting for its verdict serves this connect too; anything else (no
    // socket, a pending reconnection, an open socket that was refused or timed out) makes way
    // for a new one.
    if (!(m_socket && m_awaitingVerdict)) {
        dropTimer(m_reconnectTimer);
        openSocket();
    }
    if (switched)
        Q_EMIT connectionStream(false);
    SharedResult<bool>::Waiter awaiter(waiter->verdict);
    const bool result = co_await awaiter;
    chatLog().info(QStringLiteral("Connect result: ")
                       + (result ? QStringLiteral("true") : QStringLiteral("false")),
                   chatWsTag);
    co_return result;
}

std::shared_ptr<ChatService::Waiter> ChatService::addWaiter()
{
    auto waiter = std::make_shared<Waiter>();
    waiter->deadline = AppTimer::create(this);
    waiter->deadline->setSingleShot(true);
    std::weak_ptr<Waiter> weak = waiter;
    QObject::connect(waiter->deadline, &AppTimer::timeout, this, [this, weak] {
        if (auto alive = weak.lock())
            onWaiterDeadline(alive);
    });
    waiter->deadline->start(authLimit);
    m_waiters.append(waiter);
    return waiter;
}

void ChatService::onWaiterDeadline(const std::shared_ptr<Waiter> &waiter)
{
    if (waiter->verdict->isSettled())
        return;
    chatLog().error(QStringLiteral("Connection timeout after 10s"), chatWsTag);
    m_waiters.removeAll(waiter);
    waiter->settle(false);
    // The next connect opens a new socket instead of waiting on this one again.
    m_awaitingVerdict = false;
    if (m_socket && !m_opened) {
        // Not even open after the whole wait: give this socket up and try again later.
        releaseSocket();
        settleWaiters(false);
        scheduleReconnect();
    }
    Q_EMIT errorStream(QStringLiteral("Connection timeout"));
}

void ChatService::settleWaiters(bool result)
{
    const QList<std::shared_ptr<Waiter>> waiters = std::exchange(m_waiters, {});
    for (const auto &waiter : waiters)
        waiter->settle(result);
}

void ChatService::disconnect()
{
    chatLog().info(QStringLiteral("WebSocket disconnect() called"), chatWsTag);
    forgetIdentity();
    Q_EMIT connectionStream(false);
}

void ChatService::forgetIdentity()
{
    m_active = false;
    dropTimer(m_reconnectTimer);
    m_reconnectStep = firstReconnectStep;
    m_joined.clear();
    releaseSocket();
    settleWaiters(false);
}

// ---- The socket ------------------------------------------------------------------------

void ChatService::openSocket()
{
    releaseSocket();
    const quint64 generation = ++m_generation;
    const QUrl url(AppSettings::instance().chatSocketUrl());
    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket->setSslConfiguration(HttpClientFactory::systemSslConfiguration());
    m_socket = socket;
    m_awaitingVerdict = true;

    // Every handler first makes sure its socket is still the current one.
    const auto current = [this, generation] { return generation == m_generation; };
    QObject::connect(socket, &QWebSocket::connected, this, [this, current] {
        if (current())
            onOpened();
    });
    QObject::connect(socket, &QWebSocket::disconnected, this, [this, current] {
        if (current())
            onSocketClosed();
    });
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                     [this, current](QAbstractSocket::SocketError error) {
                         if (current())
                             onSocketError(int(error));
                     });
    QObject::connect(socket, &QWebSocket::sslErrors, this,
                     [this, current](const QList<QSslError> &errors) {
                         if (current())
                             m_sslErrors = errors;
                     });
    QObject::connect(socket, &QWebSocket::textMessageReceived, this,
                     [this, current](const QString &text) {
                         if (current())
                             onText(text);
                     });
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, this,
                     [this, current](const QByteArray &data) {
                         if (current())
                             onBinary(data);
                     });
    QObject::connect(socket, &QWebSocket::pong, this, [this, current] {
        if (current())
            m_pongDue = false;
    });

    chatLog().info(QStringLiteral("Connecting to ") + url.toString(), chatWsTag);
    socket->open(url);
}

void ChatService::releaseSocket()
{
    ++m_generation;
    dropTimer(m_pingTimer);
    dropTimer(m_attemptTimer);
    m_opened = false;
    m_awaitingVerdict = false;
    m_isConnected = false;
    m_pongDue = false;
    m_sslErrors.clear();
    m_joinedHere.clear();
    QWebSocket *socket = m_socket.data();
    m_socket.clear();
    if (!socket)
        return;
    // Nothing of this socket reaches the service any more.
    QObject::disconnect(socket, nullptr, this, nullptr);
    if (socket->state() == QAbstractSocket::ConnectedState) {
        // A clean close lets the server see the member go; the socket is deleted once closed.
        QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(chatCloseGrace, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        socket->close();
    } else {
        socket->abort();
        socket->deleteLater();
    }
}

void ChatService::onOpened()
{
    dropTimer(m_attemptTimer);
    m_opened = true;
    m_pongDue = false;
    m_pingTimer = AppTimer::create(this);
    QObject::connect(m_pingTimer, &AppTimer::timeout, this, [this] { onPingDue(); });
    m_pingTimer->start(pingInterval);
    sendAuth();
}

void ChatService::sendAuth()
{
    if (!m_number)
        return;
    std::optional<QString> token;
    QString tokenState;
    if (m_guest) {
        // A guest socket never carries a member's token.
        tokenState = QStringLiteral("guest, none sent");
    } else {
        token = ApiService::instance().accessToken();
        tokenState = token ? QStringLiteral("present") : QStringLiteral("MISSING");
    }
    chatLog().info(QStringLiteral("Sending auth for ") + *m_number + QStringLiteral(" (token: ")
                       + tokenState + QLatin1Char(')'),
                   chatWsTag);
    send(ChatClientFrames::auth(*m_number, token));
}

void ChatService::onSocketError(int error)
{
    const auto socketError = QAbstractSocket::SocketError(error);
    // The peer ending the connection is a close, which `disconnected` reports.
    if (socketError == QAbstractSocket::RemoteHostClosedError && m_opened)
        return;
    const QUrl url(AppSettings::instance().chatSocketUrl());
    const NetworkError failure =
        !m_sslErrors.isEmpty()
            ? NetworkError::fromSslErrors(m_sslErrors, url)
            : NetworkError::fromSocketError(socketError,
                                            m_socket ? m_socket->errorString() : QString(), url);
    if (!m_opened) {
        onOpenFailed(failure.text());
        return;
    }
    onConnectionError(failure.text());
}

void ChatService::onConnectionError(const QString &error)
{
    chatLog().error(QStringLiteral("WS error: ") + error, chatWsTag);
    releaseSocket();
    settleWaiters(false);
    scheduleReconnect();
    Q_EMIT connectionStream(false);
    Q_EMIT errorStream(QStringLiteral("Connection error: ") + error);
}

void ChatService::onSocketClosed()
{
    if (!m_opened) {
        // A refused or broken opening reports the end before the error that says why: give
        // the error its turn first.
        const quint64 generation = m_generation;
        QTimer::singleShot(0, this, [this, generation] {
            if (generation != m_generation)
                return;
            const QAbstractSocket::SocketError error =
                m_socket ? m_socket->error() : QAbstractSocket::UnknownSocketError;
            if (error != QAbstractSocket::UnknownSocketError)
                onSocketError(int(error));
            else
                onOpenFailed(QStringLiteral("the connection closed before the socket opened"));
        });
        return;
    }
    if (const std::optional<QString> broken = chatBrokenClose(m_socket)) {
        onConnectionError(*broken);
        return;
    }
    chatLog().warning(QStringLiteral("WS connection closed"), chatWsTag);
    releaseSocket();
    settleWaiters(false);
    scheduleReconnect();
    Q_EMIT connectionStream(false);
}

void ChatService::onOpenFailed(const QString &error)
{
    chatLog().error(QStringLiteral("Connect failed: ") + error, chatWsTag);
    releaseSocket();
    settleWaiters(false);
    scheduleReconnect();
    Q_EMIT errorStream(QStringLiteral("Failed to connect: ") + error);
}

void ChatService::onPingDue()
{
    if (!m_socket || !m_opened)
        return;
    if (m_pongDue) {
        chatLog().warning(QStringLiteral("WS keep-alive: no pong within 20s"), chatWsTag);
        onSocketClosed();
        return;
    }
    m_pongDue = true;
    m_socket->ping();
}

void ChatService::scheduleReconnect()
{
    if (!m_active || m_reconnectTimer)
        return;
    const double share =
        m_jitter ? std::clamp(m_jitter(), 0.0, 1.0) : QRandomGenerator::global()->generateDouble();
    const auto wait =
        std::chrono::milliseconds(qint64(double(m_reconnectStep.count()) * (0.5 + share / 2.0)));
    m_reconnectStep = std::min(m_reconnectStep * 2, lastReconnectStep);
    chatLog().info(QStringLiteral("Reconnecting in ") + QString::number(wait.count())
                       + QStringLiteral(" ms"),
                   chatWsTag);
    m_reconnectTimer = AppTimer::create(this);
    m_reconnectTimer->setSingleShot(true);
    QObject::connect(m_reconnectTimer, &AppTimer::timeout, this, [this] { onReconnectDue(); });
    m_reconnectTimer->start(wait);
}

void ChatService::onReconnectDue()
{
    dropTimer(m_reconnectTimer);
    if (!m_active || m_socket)
        return;
    openSocket();
    // Nobody waits for this socket's verdict, so its opening gets the limit a connect has: a
    // TLS handshake or an upgrade that never finishes would otherwise hold the reconnection.
    m_attemptTimer = AppTimer::create(this);
    m_attemptTimer->setSingleShot(true);
    const quint64 generation = m_generation;
    QObject::connect(m_attemptTimer, &AppTimer::timeout, this, [this, generation] {
        if (generation == m_generation)
            onAttemptDeadline();
    });
    m_attemptTimer->start(authLimit);
}

void ChatService::onAttemptDeadline()
{
    dropTimer(m_attemptTimer);
    if (!m_socket || m_opened)
        return;
    chatLog().error(QStringLiteral("Reconnect attempt timed out after 10s"), chatWsTag);
    releaseSocket();
    settleWaiters(false);
    scheduleReconnect();
}

// ---- Sending ---------------------------------------------------------------------------

void ChatService::send(const nlohmann::ordered_json &frame)
{
    // Never logged: the "auth" frame holds the member's token.
    if (!m_socket || !m_opened || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    m_socket->sendTextMessage(ChatClientFrames::encode(frame));
}

void ChatService::joinConversation(qint64 conversationId)
{
    chatLog().info(QStringLiteral("Joining conversation ") + QString::number(conversationId),
                   chatWsTag);
    if (!m_active)
        return;
    if (!m_joined.contains(conversationId))
        m_joined.append(conversationId);
    if (m_isConnected)
        sendJoin(conversationId);
}

void ChatService::sendJoin(qint64 conversationId)
{
    m_joinedHere.insert(conversationId);
    send(ChatClientFrames::join(conversationId));
}

void ChatService::leaveConversation(qint64 conversationId)
{
    m_joined.removeAll(conversationId);
    m_joinedHere.remove(conversationId);
    send(ChatClientFrames::leave(conversationId));
}

void ChatService::sendTyping(qint64 conversationId)
{
    send(ChatClientFrames::typing(conversationId));
}

void ChatService::sendMessage(qint64 conversationId, const QString &text)
{
    send(ChatClientFrames::message(conversationId, text));
}

void ChatService::sendReadReceipt(qint64 conversationId, const QList<qint64> &messageIds)
{
    send(ChatClientFrames::readReceipt(conversationId, messageIds));
}

void ChatService::sendReactionUpdate(qint64 conversationId, qint64 messageId,
                                     const QString &reaction)
{
    send(ChatClientFrames::reactionUpdate(conversationId, messageId, reaction));
}

void ChatService::sendCallOffer(qint64 conversationId, const QString &sdp, const QString &sdpType)
{
    send(ChatClientFrames::callOffer(conversationId, sdp, sdpType));
}

void ChatService::sendCallAnswer(qint64 conversationId, const QString &sdp, const QString &sdpType)
{
    send(ChatClientFrames::callAnswer(conversationId, sdp, sdpType));
}

void ChatService::sendCallReject(qint64 conversationId, const QString &reason)
{
    send(ChatClientFrames::callReject(conversationId, reason));
}

void ChatService::sendCallEnd(qint64 conversationId)
{
    send(ChatClientFrames::callEnd(conversationId));
}

void ChatService::sendIceCandidate(qint64 conversationId, const QString &candidate,
                                   const QString &sdpMid, int sdpMLineIndex)
{
    send(ChatClientFrames::iceCandidate(conversationId, candidate, sdpMid, sdpMLineIndex));
}

// ---- Receiving -------------------------------------------------------------------------

void ChatService::onText(const QString &text)
{
    chatLog().debug(QStringLiteral("WS received: ") + text.left(chatReceiveLogLength)
                        + QStringLiteral("..."),
                    chatWsTag);
    const QByteArray bytes = text.toUtf8();
    handle(ChatFrameDecoder::decode(bytes, m_number.value_or(QString())));
}

void ChatService::onBinary(const QByteArray &data)
{
    chatLog().debug(QStringLiteral("WS received: ")
                        + QString::fromUtf8(data.left(chatReceiveLogLength))
                        + QStringLiteral("..."),
                    chatWsTag);
    handle(ChatServerFrame::Unreadable{QStringLiteral("a binary frame is not a text frame")});
}

void ChatService::handle(ChatServerFrame::Frame frame)
{
    namespace Frames = ChatServerFrame;
    // Each branch changes the service's state before it emits: a slot may disconnect or
    // connect anew, and nothing of this frame may run after that.
    if (std::holds_alternative<Frames::AuthSuccess>(frame)) {
        handleAuthSuccess();
    } else if (auto *refused = std::get_if<Frames::AuthError>(&frame)) {
        handleAuthError(refused->error);
    } else if (auto *message = std::get_if<Frames::NewMessage>(&frame)) {
        handleNewMessage(*message);
    } else if (auto *typing = std::get_if<TypingEvent>(&frame)) {
        Q_EMIT typingStream(*typing);
    } else if (auto *login = std::get_if<NewDeviceLoginEvent>(&frame)) {
        NotificationService &notices = NotificationService::instance();
        detach(notices.show(notices.newLoginText(),
                            login->deviceName + QStringLiteral(" • ") + login->ipAddress),
               "CHAT");
    } else if (auto *ticket = std::get_if<TicketNotificationEvent>(&frame)) {
        detach(NotificationService::instance().showTicketUpdate(ticket->ticketId, ticket->title,
                                                                ticket->message),
               "CHAT");
    } else if (auto *offer = std::get_if<CallOfferEvent>(&frame)) {
        handleCallOffer(*offer);
    } else if (auto *answer = std::get_if<Frames::CallAnswer>(&frame)) {
        handleCallAnswer(*answer);
    } else if (auto *rejected = std::get_if<CallRejectedEvent>(&frame)) {
        Q_EMIT callRejectedStream(*rejected);
    } else if (auto *ended = std::get_if<Frames::CallEnded>(&frame)) {
        handleCallEnded(*ended);
    } else if (auto *candidate = std::get_if<IceCandidateEvent>(&frame)) {
        handleIceCandidate(*candidate);
    } else if (auto *busy = std::get_if<Frames::CallBusy>(&frame)) {
        Q_EMIT callBusyStream(busy->conversationId);
    } else if (auto *receipt = std::get_if<ReadReceiptEvent>(&frame)) {
        Q_EMIT readReceiptStream(*receipt);
    } else if (auto *expired = std::get_if<MessageExpiredEvent>(&frame)) {
        Q_EMIT messageExpiredStream(*expired);
    } else if (auto *reaction = std::get_if<ReactionUpdateEvent>(&frame)) {
        Q_EMIT reactionUpdateStream(*reaction);
    } else if (auto *failure = std::get_if<Frames::ServerError>(&frame)) {
        Q_EMIT errorStream(failure->error);
    } else if (auto *unreadable = std::get_if<Frames::Unreadable>(&frame)) {
        chatLog().warning(QStringLiteral("WS frame dropped: ") + unreadable->error, chatWsTag);
        Q_EMIT errorStream(QStringLiteral("Failed to parse message: ") + unreadable->error);
    }
}

void ChatService::handleAuthSuccess()
{
    m_isConnected = true;
    m_awaitingVerdict = false;
    m_reconnectStep = firstReconnectStep;
    settleWaiters(true);
    // The conversations of this identity that this socket has not joined yet: all of them on
    // a reopened socket, those asked for while the socket was authenticating on a new one.
    for (const qint64 conversationId : std::as_const(m_joined)) {
        if (!m_joinedHere.contains(conversationId))
            sendJoin(conversationId);
    }
    Q_EMIT connectionStream(true);
}

void ChatService::handleAuthError(const QString &error)
{
    m_isConnected = false;
    m_awaitingVerdict = false;
    settleWaiters(false);
    Q_EMIT errorStream(error);
}

void ChatService::handleNewMessage(const ChatServerFrame::NewMessage &frame)
{
    const ChatMessage &message = frame.message;
    if (message.isOwn) {
        chatLog().debug(QStringLiteral("ChatService: Skipping notification for own message"),
                        chatTag);
    } else if (frame.urgent) {
        detach(NotificationService::instance().showUrgentMessage(
                   message.conversationId, message.message, message.senderName, message.senderName),
               "CHAT");
        chatLog().info(QStringLiteral("🚨 URGENT message notification shown"), chatTag);
    } else {
        detach(NotificationService::instance().showChatMessage(message.conversationId,
                                                               message.message, message.senderName),
               "CHAT");
    }
    // Listeners see the message after its notice was started.
    Q_EMIT messageStream(message);
}

void ChatService::handleCallOffer(const CallOfferEvent &event)
{
    LoggerService &log = chatLog();
    log.info(QStringLiteral("📞📞📞 WebSocket: CALL_OFFER received!"), chatTag);
    log.info(QStringLiteral("📞 From: ") + event.callerName + QStringLiteral(" (") + event.callerId
                 + QLatin1Char(')'),
             chatTag);
    log.info(QStringLiteral("📞 Conversation: ") + QString::number(event.conversationId), chatTag);
    log.info(QStringLiteral("📞 SDP Type: ") + event.sdpType, chatTag);
    log.info(QStringLiteral("📞 SDP Length: ") + QString::number(event.sdp.size())
                 + QStringLiteral(" characters"),
             chatTag);
    const quint64 generation = m_generation;
    Q_EMIT callOfferStream(event);
    // A slot that signed the member out meanwhile ends this frame's work: no notice follows.
    if (generation != m_generation)
        return;
    log.info(QStringLiteral("📞 CallOfferEvent added to stream"), chatTag);
    // Every offer gets its notice, also one the call engine answered "busy": the member learns
    // that support tried to call.
    detach(NotificationService::instance().showIncomingCall(event.callerName, event.conversationId),
           "CHAT");
    log.info(QStringLiteral("📞 Incoming call notification shown"), chatTag);
}

void ChatService::handleCallAnswer(const ChatServerFrame::CallAnswer &frame)
{
    LoggerService &log = chatLog();
    const CallAnswerEvent &event = frame.event;
    log.info(QStringLiteral("✅✅✅ WebSocket: CALL_ANSWER received!"), chatTag);
    log.info(QStringLiteral("✅ From: ") + event.answererName + QStringLiteral(" (")
                 + frame.answererId + QLatin1Char(')'),
             chatTag);
    log.info(QStringLiteral("✅ Conversation: ") + QString::number(event.conversationId), chatTag);
    log.info(QStringLiteral("✅ SDP Type: ") + event.sdpType, chatTag);
    log.info(QStringLiteral("✅ SDP Length: ") + QString::number(event.sdp.size())
                 + QStringLiteral(" characters"),
             chatTag);
    const quint64 generation = m_generation;
    Q_EMIT callAnswerStream(event);
    if (generation == m_generation)
        log.info(QStringLiteral("✅ CallAnswerEvent added to stream"), chatTag);
}

void ChatService::handleCallEnded(const ChatServerFrame::CallEnded &frame)
{
    LoggerService &log = chatLog();
    log.info(QStringLiteral("🛑🛑🛑 WebSocket: CALL_ENDED received!"), chatTag);
    log.info(QStringLiteral("🛑 Ended by: ") + frame.endedBy, chatTag);
    log.info(QStringLiteral("🛑 Conversation: ") + QString::number(frame.event.conversationId),
             chatTag);
    log.info(QStringLiteral("🛑 Reason: ")
                 + frame.reason.value_or(QStringLiteral("no reason specified")),
             chatTag);
    const quint64 generation = m_generation;
    Q_EMIT callEndedStream(frame.event);
    if (generation == m_generation)
        log.info(QStringLiteral("🛑 CallEndedEvent added to stream"), chatTag);
}

void ChatService::handleIceCandidate(const IceCandidateEvent &event)
{
    LoggerService &log = chatLog();
    log.info(QStringLiteral("🧊 WebSocket: ICE_CANDIDATE received"), chatTag);
    log.info(QStringLiteral("🧊 Conversation: ") + QString::number(event.conversationId),
             chatTag);
    log.info(QStringLiteral("🧊 SDP Mid: ") + event.sdpMid, chatTag);
    log.info(QStringLiteral("🧊 SDP MLine Index: ") + QString::number(event.sdpMLineIndex),
             chatTag);
    log.info(QStringLiteral("🧊 Candidate: ") + event.candidate, chatTag);
    const quint64 generation = m_generation;
    Q_EMIT iceCandidateStream(event);
    if (generation == m_generation)
        log.info(QStringLiteral("🧊 IceCandidateEvent added to stream"), chatTag);
}
