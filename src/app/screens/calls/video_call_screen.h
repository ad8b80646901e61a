#pragma once

#include "services/calls/call_state.h"
#include "widgets/kit/page.h"

#include <QCoroTask>
#include <QImage>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class AppTimer;
class MediaStream;
class QLabel;
class QToolButton;
class VideoRenderer;

// The full-window page of a video call with support: the other side's video over the whole
// page, the member's own camera mirrored in a small frame, the name with the call time, and
// microphone, camera, switch-camera and hang-up controls. It holds no call logic: it reads the
// call engine, runs the engine's operations and closes itself once when the call ends (hang-up
// here or anywhere else). Closing the page some other way (Escape) leaves the call running.
class VideoCallScreen : public Page
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds clockInterval{1000};
    static constexpr int localFrameWidth = 108;
    static constexpr int localFrameHeight = 156;

    explicit VideoCallScreen(QString peerName, QWidget *parent = nullptr);
    ~VideoCallScreen() override;

    void retranslate() override;

    QString peerName() const { return m_peerName; }
    // The page's own count since the first in-call state it saw.
    std::chrono::seconds callDuration() const { return m_callDuration; }
    bool isClockRunning() const;
    // What the page shows now.
    bool showsRemoteVideo() const;
    bool showsLocalVideo() const;

    // Parts, for tests and the gallery.
    QLabel *titleLabel() const { return m_title; }
    QLabel *statusLabel() const { return m_status; }
    QWidget *placeholder() const { return m_placeholder; }
    QLabel *placeholderLabel() const { return m_placeholderLine; }
    QLabel *cameraOffIcon() const { return m_localOff; }
    VideoRenderer *localRenderer() const { return m_local; }
    VideoRenderer *remoteRenderer() const { return m_remote; }
    QToolButton *muteButton() const { return m_muteButton; }
    QToolButton *cameraButton() const { return m_cameraButton; }
    QToolButton *switchCameraButton() const { return m_switchButton; }
    QToolButton *hangUpButton() const { return m_hangUpButton; }
    QLabel *muteLabel() const { return m_muteLabel; }

    // A state to show without a call (gallery): the engine is not read.
    struct Preview
    {
        CallState state = CallState::calling;
        std::chrono::seconds duration{0};
        bool muted = false;
        bool cameraOff = false;
        QImage remote;
        QImage local;
    };
    void showPreview(const Preview &preview);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildUi();
    void initRenderers();
    void onCallState(CallState state);
    void onRemoteStream(std::shared_ptr<MediaStream> stream);
    void onClockTick();
    void toggleMute();
    void toggleCamera();
    void switchCamera();
    QCoro::Task<> runSwitchCamera();
    void hangUp();
    void popIfNeeded();
    void layoutLayers();
    void redraw();

    CallState shownState() const;
    bool shownMuted() const;
    bool shownCameraOff() const;

    QString m_peerName;
    bool m_renderersReady = false;
    AppTimer *m_durationTimer = nullptr;
    std::chrono::seconds m_callDuration{0};
    bool m_popped = false;
    std::optional<Preview> m_preview;

    VideoRenderer *m_remote = nullptr;
    QWidget *m_placeholder = nullptr;
    QLabel *m_avatar = nullptr;
    QLabel *m_placeholderLine = nullptr;
    QWidget *m_localFrame = nullptr;
    VideoRenderer *m_local = nullptr;
    QLabel *m_localOff = nullptr;
    QWidget *m_topLeft = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_status = nullptr;
    QWidget *m_controls = nullptr;
    QToolButton *m_muteButton = nullptr;
    QLabel *m_muteLabel = nullptr;
    QToolButton *m_cameraButton = nullptr;
    QLabel *m_cameraLabel = nullptr;
    QToolButton *m_switchButton = nullptr;
    QLabel *m_switchLabel = nullptr;
    QToolButton *m_hangUpButton = nullptr;
    QLabel *m_hangUpLabel = nullptr;
};
