#pragma once

#include "services/calls/call_failure.h"
#include "services/calls/call_invite.h"
#include "services/calls/call_signaling.h"
#include "services/calls/call_state.h"
#include "services/platform/peer_connection_states.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

class ChatService;
class VoiceCallService;
struct CallAnswerEvent;
struct CallEndedEvent;
struct CallOfferEvent;
struct CallRejectedEvent;
struct IceCandidateEvent;

// The signed-in member's calls: the one subscriber to every call frame of the chat socket,
// offers included, and the one part that drives the call engine. It decides what rings, runs
// the member's accept, refusal, start and hang-up, and is the engine's way out: the engine's
// signalling comes here and goes on to the chat socket.
//
// Offers: every offer goes to the engine, which rings when idle and answers "busy" otherwise;
// only an offer that rings is announced (`incomingCall`). The server decides who may call.
// Follow-up frames (answer, candidate, rejection, end, "busy") reach the engine once each, and
// only when they belong to the conversation of the engine's call; every one of them is then
// reported with its conversation, so an open live chat can show its notices.
//
// A start or an accept that is cancelled while it sets up (the member hangs up or refuses, the
// other side ends or answers "busy") is abandoned, never reported as failed.
//
// The engine lives for the whole process; the coordinator lives with the member's session and
// takes its signalling away again when it goes, after ending a call that still runs.
class CallCoordinator : public QObject, public CallSignaling
{
    Q_OBJECT
public:
    // `signaling` is where the frames go: the chat socket, or a recorder in tests.
    CallCoordinator(ChatService &chat, VoiceCallService &engine, CallSignaling &signaling,
                    QObject *parent = nullptr);
    ~CallCoordinator() override;

    // The session is over: a call this coordinator drives ends (its end still goes out), and
    // from now on no frame reaches it and it sends nothing. Once; the destructor does it too.
    void shutDown();
    bool isShutDown() const { return m_shutDown; }

    // The engine's state and flags, for the pages.
    CallState callState() const;
    bool isMuted() const;
    bool isSpeakerOn() const;
    bool isVideoCall() const;
    std::optional<qint64> conversationId() const;
    // The offer that rings, or whose accept still runs.
    std::optional<CallInvite> invite() const { return m_invite; }
    bool isAccepting() const { return m_accepting; }
    bool isStarting() const { return m_starting.has_value(); }

    // The ringing page's buttons (and its countdown, which refuses).
    void acceptIncoming();
    void rejectIncoming();

    // An outgoing call to support in the conversation; a video call asks for the camera first.
    // Reported by `callStarted`, `callFailed` or `callStartAbandoned`. Nothing happens while
    // a call exists or another start runs.
    void startCall(qint64 conversationId, bool video);
    // The member hangs up (or cancels a start).
    void endCall();
    void toggleMute();
    void toggleSpeaker();

    // CallSignaling: the engine's signalling, logged and passed on.
    void sendCallOffer(qint64 conversationId, const QString &sdp, const QString &sdpType) override;
    void sendCallAnswer(qint64 conversationId, const QString &sdp, const QString &sdpType) override;
    void sendIceCandidate(qint64 conversationId, const QString &candidate, const QString &sdpMid,
                          int sdpMLineIndex) override;
    void sendCallReject(qint64 conversationId, const QString &reason) override;
    void sendCallEnd(qint64 conversationId) override;

Q_SIGNALS:
    // An offer rings: the engine went to ringing for it.
    void incomingCall(const CallInvite &invite);
    // The member's accept answered the offer; the call's page opens.
    void incomingCallAccepted(const CallInvite &invite, bool video);
    // The engine's state, each time it is set.
    void callStateChanged(CallState state);
    void iceConnectionStateChanged(std::optional<IceConnectionState> state);
    void callFailed(const CallFailure &failure);

    // The member's outgoing call: the offer went out, or the start was given up.
    void callStarted(qint64 conversationId, bool video);
    void callStartAbandoned(qint64 conversationId);

    // The socket's follow-up frames, after the engine had them (when they were its call's).
    void callAnswered(qint64 conversationId, const QString &answererName, const QString &sdpType);
    void iceCandidateReceived(qint64 conversationId);
    void callRejected(qint64 conversationId, const QString &reason);
    // `before`: the engine's state when the end came (idle: no call of this conversation ran).
    void callEnded(qint64 conversationId, CallState before);
    void callBusy(qint64 conversationId);

private:
    void onOffer(const CallOfferEvent &offer);
    void onAnswer(const CallAnswerEvent &event);
    void onCandidate(const IceCandidateEvent &event);
    void onRejected(const CallRejectedEvent &event);
    void onEnded(const CallEndedEvent &event);
    void onBusy(qint64 conversationId);
    void onEngineState(CallState state);
    // Whether the engine's call (ringing, calling, connecting or in call) is in the conversation.
    bool engineOwns(qint64 conversationId) const;
    // What runs for the conversation is being ended from outside: a pending start or accept is
    // abandoned, not failed.
    void markCancelled(qint64 conversationId);
    void logSignaling(const char *type, qint64 conversationId) const;

    QCoro::Task<> runAccept(CallInvite invite);
    QCoro::Task<> runStart(qint64 conversationId, bool video);
    QCoro::Task<> runAnswer(CallAnswerEvent event);

    ChatService &m_chat;
    VoiceCallService &m_engine;
    CallSignaling &m_out;
    std::optional<CallInvite> m_invite;
    bool m_accepting = false;
    bool m_acceptCancelled = false;
    std::optional<qint64> m_starting;
    bool m_startCancelled = false;
    bool m_shutDown = false;
};
