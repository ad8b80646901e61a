#pragma once

#include "services/calls/call_failure.h"
#include "services/calls/call_invite.h"
#include "services/calls/call_state.h"
#include "services/platform/peer_connection_states.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <optional>

class AppTimer;
class CallCoordinator;
class NativeCallScreen;
class QWidget;

// The pages of the calls that come in, over whatever the navigator of `host` shows (the live
// chat included): the full-window ringing page for each offer the coordinator announces, then
// the active page of the accepted call (the video page for a video call, the active face of
// the call page otherwise), rebuilt from the call's state, its connection quality and its own
// one-second clock. The buttons go to the coordinator. The ringing page closes when the member
// refuses and when the call ends before it was answered (the caller gave up, or hung up while
// the accept was still setting up); the active voice page closes when the call ends.
class IncomingCallPages : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds clockStep{1000};

    IncomingCallPages(CallCoordinator &calls, QWidget *host);
    ~IncomingCallPages() override;

    // The ringing page of the offer shown now, and the active voice page; nullptr when none.
    NativeCallScreen *ringingPage() const;
    NativeCallScreen *activeCallPage() const;
    // The accepted call's time.
    std::chrono::seconds callDuration() const { return m_callDuration; }
    bool isCallClockRunning() const;

    // The quality word the active page shows for an ICE connection state.
    static QString mapIceQuality(std::optional<IceConnectionState> state);

private:
    void onIncomingCall(const CallInvite &invite);
    void onAccepted(const CallInvite &invite, bool video);
    void onCallState(CallState state);
    void onFailed(const CallFailure &failure);
    void accept(NativeCallScreen *page);
    void reject(NativeCallScreen *page);
    NativeCallScreen *buildActivePage(const QString &callerName);
    void refreshActivePage();
    void startClock();
    void stopClock();
    static void closePage(QWidget *page);

    CallCoordinator &m_calls;
    QPointer<QWidget> m_host;
    QPointer<NativeCallScreen> m_ringingPage;
    QPointer<NativeCallScreen> m_activePage;
    QString m_activeCaller;
    std::optional<IceConnectionState> m_iceState;
    QPointer<AppTimer> m_clock;
    std::chrono::seconds m_callDuration{0};
};
