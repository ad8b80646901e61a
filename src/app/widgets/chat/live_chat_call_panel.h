#pragma once

#include "services/calls/call_failure.h"
#include "services/calls/call_state.h"

#include <QString>
#include <QWidget>

#include <chrono>
#include <optional>

class AppTimer;
class CallCoordinator;
class CallingOverlay;
class InCallOverlay;

// The live chat's calls with support: it asks the member's call coordinator to start a voice
// or video call in the chat's conversation, gives support 45 s to answer, shows the calling and
// in-call bars (and opens the video page above the dialog), keeps the call's running time, and
// turns the coordinator's reports for the conversation into the chat's notices: answered,
// refused, busy, ended, a failed start; an abandoned start says nothing.
class LiveChatCallPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds ringTimeout{45000};
    static constexpr std::chrono::milliseconds callClockInterval{1000};

    LiveChatCallPanel(CallCoordinator &calls, QWidget *parent = nullptr);

    void retranslate();
    // The chat's conversation; reports of others are not the panel's.
    void setConversation(std::optional<qint64> conversationId);

    // The call as the panel shows it.
    CallState callState() const;
    std::chrono::seconds callDuration() const { return m_callDuration; }
    QString answererName() const { return m_answererName; }
    bool isRingTimerActive() const;
    CallingOverlay *callingOverlay() const { return m_callingOverlay; }
    InCallOverlay *inCallOverlay() const { return m_inCallOverlay; }

    // The header's buttons: a voice call, or a video call whose page shows `peerName`.
    void startCall();
    void startVideoCall(const QString &peerName);
    // The member ends the call (the bars' buttons, the close button, the ring time-out).
    void endCall();
    // The dialog has gone: the timers and the reports end here.
    void stop();

    // A call to show without one (the gallery).
    struct Preview
    {
        CallState state = CallState::idle;
        std::chrono::seconds duration{0};
        bool muted = false;
        bool speakerOn = false;
        QString answererName = QStringLiteral("Support");
    };
    void setPreview(const Preview &preview);

Q_SIGNALS:
    // Whether a call runs changed (the header shows its call buttons only without one).
    void callStateShown(CallState state);
    // A red notice, and the blue one of a call that support ended.
    void errorNotice(const QString &text);
    void endedNotice(const QString &text);

private:
    bool ours(qint64 conversationId) const;
    void onCallState(CallState state);
    void onStarted(qint64 conversationId, bool video);
    void onFailed(const CallFailure &failure);
    void onAbandoned(qint64 conversationId);
    void onAnswered(qint64 conversationId, const QString &answererName, const QString &sdpType);
    void onCandidate(qint64 conversationId);
    void onRejected(qint64 conversationId, const QString &reason);
    void onEnded(qint64 conversationId, CallState before);
    void onBusy(qint64 conversationId);
    void onRingTimeout();
    void onClockTick();
    void armRingTimeout();
    void startClock();
    void endCallCleanup();
    void toggleMute();
    void toggleSpeaker();
    void refresh();
    QString startFailureText(std::optional<CallStartFailure> failure) const;
    void log(const QString &message, int level) const;

    CallCoordinator &m_calls;
    std::optional<qint64> m_conversationId;
    std::chrono::seconds m_callDuration{0};
    QString m_answererName = QStringLiteral("Support");
    QString m_videoPeer;
    CallState m_lastState = CallState::idle;
    std::optional<Preview> m_preview;
    AppTimer *m_ringTimer = nullptr;
    AppTimer *m_clock = nullptr;
    CallingOverlay *m_callingOverlay = nullptr;
    InCallOverlay *m_inCallOverlay = nullptr;
};
