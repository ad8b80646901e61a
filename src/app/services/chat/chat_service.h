#pragma once

#include "services/calls/call_signaling.h"
#include "services/chat/call_answer_event.h"
#include "services/chat/call_ended_event.h"
#include "services/chat/call_offer_event.h"
#include "services/chat/call_rejected_event.h"
#include "services/chat/chat_message.h"
#include "services/chat/chat_server_frame.h"
#include "services/chat/ice_candidate_event.h"
#include "services/chat/message_expired_event.h"
#include "services/chat/reaction_update_event.h"
#include "services/chat/read_receipt_event.h"
#include "services/chat/typing_event.h"
#include "utils/app_timer.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSslError>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QWebSocket;

// The app's one connection to the backend's chat and signalling WebSocket ("wss://" + API
// host + "/wss/", the system's certificate trust). It authenticates the socket for a member or
// a guest, joins and leaves conversations, sends the small client frames (typing, read
// receipts, reactions, call signalling) and turns every frame of the server into an event on
// one of its streams. It raises the desktop notices for chat messages, urgent board messages,
// new sign-ins and ticket updates. Chat texts themselves go over the REST interface.
//
// Identity. `connect(mitgliedernummer)` authenticates with the member's access token (read
// anew for every "auth"); `connectAsGuest(guestNumber)` never sends a token, even while a
// member's token is held. A connect for another number or kind closes the old socket, ends its
// reconnection and forgets its conversations before the new "auth" goes out.
//
// Connection. Once connected for an identity, the service keeps a socket open until
// `disconnect` or a connect for another identity: a socket that fails to open, is closed,
// breaks, or misses a pong (a ping every 20 s; no pong by the next ping) is reopened after a
// wait between half and all of a step that starts at 1 s, doubles up to 30 s and starts again
// at 1 s after each "auth_success". A reopened socket that is not open (TLS handshake and HTTP
// upgrade done) within 10 s is given up like one that failed to open, and the next wait
// follows. Each "auth_success" sends "join" for the conversations joined and not left that this
// socket has not joined yet.
//
// Streams. The streams are the signals below, emitted on the GUI thread in frame order, only
// to the slots connected at that moment; no event is kept for later listeners. Subscribe with a
// context object of your own, so the subscription ends with it (`connect` and `disconnect`
// here hide QObject's, so name QObject's explicitly):
//
//     QObject::connect(&ChatService::instance(), &ChatService::messageStream, this,
//                      [this](const ChatMessage &message) { ... });
//
// Slots run inside the handling of the frame and may call any operation here, `disconnect`
// included. A message's notice is started before `messageStream` carries it. "new_device_login"
// and "ticket_notification" only raise notices. Every "call_offer" raises the incoming-call
// notice right after `callOfferStream` carried it, also when the call engine answers "busy".
//
// The call frames it sends are its side of CallSignaling: the signed-in member's call
// coordinator sends the engine's signalling through it.
//
// Every operation runs on the GUI thread and never throws. Sends without an open socket do
// nothing and report nothing. Sent frames are never logged (the "auth" frame holds the token).
class ChatService : public QObject, public CallSignaling
{
    Q_OBJECT
public:
    // How long `connect` waits for the server's verdict on "auth".
    static constexpr std::chrono::milliseconds authLimit{10'000};
    // The keep-alive: a ping this often; a pong missing by the next ping ends the socket.
    static constexpr std::chrono::milliseconds pingInterval{20'000};
    // The reconnection step: from the first to the last, doubled after each attempt.
    static constexpr std::chrono::milliseconds firstReconnectStep{1'000};
    static constexpr std::chrono::milliseconds lastReconnectStep{30'000};

    static ChatService &instance();

    // Opens and authenticates the socket for the member: sends {"type":"auth",
    // "mitgliedernummer", "token"} ("token" only while the REST client holds an access token)
    // and waits at most 10 s for the server's verdict. True when the socket is authenticated.
    // Already authenticated for this member: true at once, nothing is sent. A connect that
    // overlaps another one for the same identity shares its socket.
    // False, with the reason on `errorStream`, when the socket cannot be opened ("Failed to
    // connect: ..."), the server refuses ("auth_error": its text; the socket stays open), or
    // no verdict comes in time ("Connection timeout"; a later "auth_success" still connects).
    QCoro::Task<bool> connect(QString mitgliedernummer);
    // The same for a guest of the anonymous chat: "auth" with the guest number, never a token.
    QCoro::Task<bool> connectAsGuest(QString guestNumber);
    // Closes the socket, ends reconnection, forgets the joined conversations, and emits false
    // on `connectionStream`. Nothing arrives afterwards: no frame, no event, no notice.
    void disconnect();

    // Sends "join" and remembers the conversation for later sockets of this identity. While
    // the socket is not authenticated yet, the "join" waits for the "auth_success". Nothing
    // happens before the first connect or after `disconnect`.
    void joinConversation(qint64 conversationId);
    // Sends "leave" and forgets the conversation.
    void leaveConversation(qint64 conversationId);

    // The client frames (see ChatClientFrames for their keys).
    void sendTyping(qint64 conversationId);
    void sendMessage(qint64 conversationId, const QString &text);
    // "read_receipt" with the status "read".
    void sendReadReceipt(qint64 conversationId, const QList<qint64> &messageIds);
    // An empty reaction withdraws the member's reaction.
    void sendReactionUpdate(qint64 conversationId, qint64 messageId, const QString &reaction);
    void sendCallOffer(qint64 conversationId, const QString &sdp, const QString &sdpType) override;
    void sendCallAnswer(qint64 conversationId, const QString &sdp, const QString &sdpType) override;
    // `reason`: "rejected" or "busy".
    void sendCallReject(qint64 conversationId, const QString &reason) override;
    void sendCallEnd(qint64 conversationId) override;
    void sendIceCandidate(qint64 conversationId, const QString &candidate, const QString &sdpMid,
                          int sdpMLineIndex) override;

    // The socket is authenticated: an "auth_success" came and no close or error since.
    bool isConnected() const { return m_isConnected; }
    // The member or guest number of the last connect (kept after `disconnect`).
    std::optional<QString> mitgliedernummer() const { return m_number; }
    // The last connect was a guest's.
    bool isGuest() const { return m_guest; }
    // The conversations joined and not left, in the order they were joined.
    QList<qint64> joinedConversations() const { return m_joined; }

    // Test seams: a service without socket, identity or conversations; a fixed choice inside
    // the reconnection step (0 = half the step, 1 = all of it) instead of a random one.
    static void resetForTests();
    void setJitterForTests(std::function<double()> jitter) { m_jitter = std::move(jitter); }

Q_SIGNALS:
    // Every "new_message", the member's own included (`isOwn`).
    void messageStream(const ChatMessage &message);
    // "typing".
    void typingStream(const TypingEvent &event);
    // True on "auth_success"; false when the socket closes or fails, on `disconnect` and when a
    // connect for another identity ends the old one.
    void connectionStream(bool connected);
    // "Failed to connect: ...", "Connection timeout", "Connection error: ...", the text of
    // "auth_error" or "error", "Failed to parse message: ...".
    void errorStream(const QString &error);
    void callOfferStream(const CallOfferEvent &event);
    void callAnswerStream(const CallAnswerEvent &event);
    void callRejectedStream(const CallRejectedEvent &event);
    void callEndedStream(const CallEndedEvent &event);
    void iceCandidateStream(const IceCandidateEvent &event);
    // The conversation id of a "call_busy".
    void callBusyStream(qint64 conversationId);
    void readReceiptStream(const ReadReceiptEvent &event);
    void messageExpiredStream(const MessageExpiredEvent &event);
    void reactionUpdateStream(const ReactionUpdateEvent &event);

private:
    struct Waiter;
    struct Identity
    {
        QString number;
        bool guest = false;
    };

    ChatService();

    QCoro::Task<bool> connectAs(Identity identity);
    std::shared_ptr<Waiter> addWaiter();
    void onWaiterDeadline(const std::shared_ptr<Waiter> &waiter);
    void settleWaiters(bool result);

    void openSocket();
    // Ends the current socket quietly: no event, no reconnection.
    void releaseSocket();
    // Ends everything of the current identity, as `disconnect` does, without the event.
    void forgetIdentity();
    void scheduleReconnect();
    static void dropTimer(QPointer<AppTimer> &timer);
    void onReconnectDue();
    void onAttemptDeadline();

    void onOpened();
    void onSocketError(int error);
    void onSocketClosed();
    void onConnectionError(const QString &error);
    void onOpenFailed(const QString &error);
    void onPingDue();
    void onText(const QString &text);
    void onBinary(const QByteArray &data);
    void sendAuth();
    void send(const nlohmann::ordered_json &frame);
    void sendJoin(qint64 conversationId);

    void handle(ChatServerFrame::Frame frame);
    void handleAuthSuccess();
    void handleAuthError(const QString &error);
    void handleNewMessage(const ChatServerFrame::NewMessage &frame);
    void handleCallOffer(const CallOfferEvent &event);
    void handleCallAnswer(const ChatServerFrame::CallAnswer &frame);
    void handleCallEnded(const ChatServerFrame::CallEnded &frame);
    void handleIceCandidate(const IceCandidateEvent &event);

    // The identity asked for: set by connect, kept until disconnect.
    bool m_active = false;
    std::optional<QString> m_number;
    bool m_guest = false;
    QList<qint64> m_joined;

    QPointer<QWebSocket> m_socket;
    // Raised whenever the current socket goes, so late work of an old socket changes nothing.
    quint64 m_generation = 0;
    bool m_opened = false;
    // The socket waits for the verdict on its "auth"; a connect for the same identity shares
    // it. Ends with the verdict and with a connect's time-out.
    bool m_awaitingVerdict = false;
    bool m_isConnected = false;
    bool m_pongDue = false;
    QList<QSslError> m_sslErrors;
    // Conversations joined on the current socket since it was authenticated.
    QSet<qint64> m_joinedHere;
    QList<std::shared_ptr<Waiter>> m_waiters;

    QPointer<AppTimer> m_pingTimer;
    QPointer<AppTimer> m_reconnectTimer;
    // The 10 s a reopened socket has to open.
    QPointer<AppTimer> m_attemptTimer;
    std::chrono::milliseconds m_reconnectStep = firstReconnectStep;
    std::function<double()> m_jitter;
};
