#pragma once

#include "widgets/kit/page.h"

#include <QColor>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class AppLocalizations;
class AppTimer;
class CallRoundButton;
class Pill;
class PulsingAvatar;
class QLabel;
class QStackedWidget;

// The whole-window page of a call with support, in two faces: ringing (an incoming call with
// accept, reject and a 60 s countdown that then rejects by itself) and active (connection
// quality, caller, call time, loudspeaker, microphone, hang-up). It holds no call logic: it
// shows the settings its opener gives and runs the opener's actions. Back requests are refused:
// only the opener's actions leave it.
class NativeCallScreen : public Page
{
    Q_OBJECT
public:
    struct Settings
    {
        QString callerName;
        bool isIncoming = false;
        bool isAccepted = false;
        // No time line without it.
        std::optional<std::chrono::seconds> callDuration;
        bool isMuted = false;
        bool isSpeakerOn = false;
        std::function<void()> onAccept;
        std::function<void()> onReject;
        std::function<void()> onToggleMute;
        std::function<void()> onToggleSpeaker;
        std::function<void()> onEndCall;
        // "excellent", "good", "poor" or "disconnected"; absent counts as "good".
        std::optional<QString> networkQuality;
        bool isVideo = false;
    };

    struct Quality
    {
        QString icon;
        QColor color;
        QString text;
    };

    static constexpr int countdownStart = 60;
    static constexpr std::chrono::milliseconds countdownStep{1000};

    explicit NativeCallScreen(Settings settings, QWidget *parent = nullptr);
    ~NativeCallScreen() override;

    // The opener's new settings; the face follows them. The countdown stays what it was when
    // the page opened.
    void setSettings(Settings settings);
    const Settings &settings() const { return m_settings; }

    bool isRingingFace() const { return m_settings.isIncoming && !m_settings.isAccepted; }
    int countdown() const { return m_countdown; }
    bool isCountdownRunning() const;
    // The call was accepted: no later refusal by the countdown.
    void stopCountdown();

    bool mayPop() override { return false; }
    void retranslate() override;

    // The quality pill's look for a quality word.
    static Quality quality(const AppLocalizations *texts, const std::optional<QString> &word);
    // Minutes and seconds, two digits at least each (75:03; hours are not folded out).
    static QString formatDuration(std::chrono::seconds duration);

    // Parts, for tests and the gallery.
    QLabel *callerLabel() const { return m_ringingName; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *videoSign() const { return m_videoSign; }
    Pill *countdownPill() const { return m_countdownPill; }
    CallRoundButton *acceptButton() const { return m_accept; }
    CallRoundButton *rejectButton() const { return m_reject; }
    Pill *qualityPill() const { return m_quality; }
    QLabel *activeCallerLabel() const { return m_activeName; }
    QLabel *durationLabel() const { return m_duration; }
    CallRoundButton *speakerButton() const { return m_speaker; }
    CallRoundButton *muteButton() const { return m_mute; }
    CallRoundButton *endButton() const { return m_end; }
    PulsingAvatar *avatar() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void build();
    QWidget *buildRingingFace();
    QWidget *buildActiveFace();
    void refresh();
    void tick();
    static void run(const std::function<void()> &action);

    Settings m_settings;
    int m_countdown = countdownStart;
    QPointer<AppTimer> m_countdownTimer;

    QStackedWidget *m_faces = nullptr;
    PulsingAvatar *m_ringingAvatar = nullptr;
    QLabel *m_ringingName = nullptr;
    QLabel *m_videoSign = nullptr;
    QLabel *m_title = nullptr;
    Pill *m_countdownPill = nullptr;
    CallRoundButton *m_reject = nullptr;
    CallRoundButton *m_accept = nullptr;

    PulsingAvatar *m_activeAvatar = nullptr;
    Pill *m_quality = nullptr;
    QLabel *m_activeName = nullptr;
    QLabel *m_duration = nullptr;
    CallRoundButton *m_speaker = nullptr;
    CallRoundButton *m_mute = nullptr;
    CallRoundButton *m_end = nullptr;
};
