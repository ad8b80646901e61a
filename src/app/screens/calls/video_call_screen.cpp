/*
 * Stacks the layers of a video call and keeps them in step with the shared VoiceCallService. The
 * constructor builds the widgets first, then listens to the engine and attaches its streams,
 * because the handlers reach straight into those widgets. Engine signals, the one-second clock and
 * the mute and camera buttons lead to redraw(), which reads the state afresh, from the engine or
 * from a preview once one is set, and then places the layers. Closing goes through popIfNeeded(),
 * reached both by the hang-up button and by the engine turning idle.
 */
#include "screens/calls/video_call_screen.h"

#include "l10n/app_localizations.h"
#include "services/calls/voice_call_service.h"
#include "services/platform/media_stream.h"
#include "utils/app_timer.h"
#include "utils/coro/detach.h"
#include "widgets/calls/call_time_text.h"
#include "widgets/calls/video_renderer.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/still_shown.h"

#include <QBitmap>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Side of a round control in pixels. videoControl() uses half of it, 30, as the corner radius,
// which turns the square button into a circle.
constexpr int videoControlSize = 60;

// Draws at double resolution for sharp edges: the pixmap holds 240 by 240 pixels, but with a ratio
// of 2 the painter works in 120 by 120 units.
QPixmap videoCallAvatar()
{
    const qreal ratio = 2.0;
    QPixmap pixmap(QSize(120, 120) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap has undefined content, so without this the corners outside the disc could show
    // anything.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 40));
    painter.drawEllipse(QRectF(0, 0, 120, 120));
    // Centred on the disc: 25 + 70 + 25 = 120.
    MaterialIcons::paint(painter, QRectF(25, 25, 70, 70), QStringLiteral("person"), Qt::white);
    return pixmap;
}

// A round control with its label below it; the caller keeps the button and the label.
QWidget *videoControl(QWidget *parent, const QColor &background, QToolButton **button,
                      QLabel **label)
{
    // The holder owns the button and the label as their parent, so the pointers handed back are
    // good only while the holder lives. The background's alpha goes into the style sheet as 0 to
    // 255, giving for example rgba(255, 255, 255, 55).
    auto *holder = new QWidget(parent);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    *button = new QToolButton(holder);
    (*button)->setFixedSize(videoControlSize, videoControlSize);
    (*button)->setIconSize(QSize(28, 28));
    (*button)->setCursor(Qt::PointingHandCursor);
    (*button)->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: %1px; "
                                            "background: rgba(%2, %3, %4, %5); }")
                                 .arg(videoControlSize / 2)
                                 .arg(background.red())
                                 .arg(background.green())
                                 .arg(background.blue())
                                 .arg(background.alpha()));
    *label = new QLabel(holder);
    (*label)->setAlignment(Qt::AlignCenter);
    (*label)->setStyleSheet(QStringLiteral("color: white; font-size: 12px;"));
    column->addWidget(*button, 0, Qt::AlignHCenter);
    column->addWidget(*label, 0, Qt::AlignHCenter);
    return holder;
}

} // namespace

VideoCallScreen::VideoCallScreen(QString peerName, QWidget *parent)
    : Page(parent)
    , m_peerName(std::move(peerName))
{
    setObjectName(QStringLiteral("VideoCallScreen"));
    // Must come first: onCallState(), retranslate() and redraw() use the widgets without checking
    // them for null.
    buildUi();

    VoiceCallService &engine = VoiceCallService::instance();
    connect(&engine, &VoiceCallService::callStateChanged, this, &VideoCallScreen::onCallState);
    initRenderers();
    // Opened for a call that is already running (an accepted video offer): the clock starts now
    // rather than with the engine's next in-call report, which may never come.
    if (engine.callState() == CallState::inCall)
        onCallState(CallState::inCall);
    retranslate();
    redraw();
}

VideoCallScreen::~VideoCallScreen() = default;

// The layers are direct children of the page with no layout between them, since they overlap.
// layoutLayers() gives them their places.
void VideoCallScreen::buildUi()
{
    // The page fills itself with the dark window colour, which shows wherever no layer covers it.
    setAutoFillBackground(true);
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor(0x12, 0x12, 0x12));
    setPalette(dark);

    m_remote = new VideoRenderer(this);
    m_remote->setObjectName(QStringLiteral("remoteVideo"));

    m_placeholder = new QWidget(this);
    m_placeholder->setObjectName(QStringLiteral("videoPlaceholder"));
    m_placeholder->setAttribute(Qt::WA_StyledBackground);
    // The selector names the widget by its object name, so the gradient does not spread to the
    // labels inside.
    m_placeholder->setStyleSheet(
        QStringLiteral("QWidget#videoPlaceholder { background: qlineargradient(x1:0, y1:0, "
                       "x2:0, y2:1, stop:0 #263238, stop:1 #121212); }"));
    auto *placeholderColumn = new QVBoxLayout(m_placeholder);
    placeholderColumn->addStretch();
    m_avatar = new QLabel(m_placeholder);
    m_avatar->setPixmap(videoCallAvatar());
    placeholderColumn->addWidget(m_avatar, 0, Qt::AlignHCenter);
    m_placeholderLine = new QLabel(m_placeholder);
    // The name is shown letter for letter; one like "<b>A</b>" keeps its tags instead of turning
    // bold.
    m_placeholderLine->setTextFormat(Qt::PlainText);
    m_placeholderLine->setAlignment(Qt::AlignCenter);
    m_placeholderLine->setStyleSheet(QStringLiteral("color: white; font-size: 20px;"));
    placeholderColumn->addSpacing(16);
    placeholderColumn->addWidget(m_placeholderLine);
    placeholderColumn->addStretch();

    m_localFrame = new QWidget(this);
    m_localFrame->setObjectName(QStringLiteral("localFrame"));
    m_localFrame->setAttribute(Qt::WA_StyledBackground);
    m_localFrame->setStyleSheet(QStringLiteral(
        "QWidget#localFrame { background: black; border-radius: 12px; border: 2px solid "
        "rgba(255, 255, 255, 90); }"));
    // Has to precede the picture, mask and icon below, which copy the frame's rectangle once. As
    // the size is fixed, layoutLayers() only moves the frame and they need no later update.
    m_localFrame->setFixedSize(localFrameWidth, localFrameHeight);
    m_local = new VideoRenderer(m_localFrame);
    m_local->setObjectName(QStringLiteral("localVideo"));
    // The member sees themselves as in a mirror.
    m_local->setMirrored(true);
    m_local->setGeometry(m_localFrame->rect());
    {
        // A style sheet's rounded border does not clip child widgets, so the square picture would
        // stick out over the corners. The mask cuts it to the same radius of 12: color0 pixels
        // vanish, color1 pixels stay.
        QBitmap mask(m_localFrame->size());
        mask.fill(Qt::color0);
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::color1);
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(m_localFrame->rect()), 12, 12);
        // The painter has to let go of the bitmap before it is handed on as a mask.
        painter.end();
        m_local->setMask(mask);
    }
    // Lies over the picture in the same frame; redraw() shows one of the two at a time.
    m_localOff = new QLabel(m_localFrame);
    m_localOff->setObjectName(QStringLiteral("cameraOffIcon"));
    m_localOff->setAlignment(Qt::AlignCenter);
    m_localOff->setPixmap(
        MaterialIcons::pixmap(QStringLiteral("videocam_off"), QColor(255, 255, 255, 180), 36));
    m_localOff->setGeometry(m_localFrame->rect());

    m_topLeft = new QWidget(this);
    auto *titles = new QVBoxLayout(m_topLeft);
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(4);
    m_title = new QLabel(m_topLeft);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setStyleSheet(QStringLiteral("color: white; font-size: 26px; font-weight: bold;"));
    m_status = new QLabel(m_topLeft);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setStyleSheet(QStringLiteral("color: white; font-size: 16px;"));
    titles->addWidget(m_title);
    titles->addWidget(m_status);

    m_controls = new QWidget(this);
    auto *row = new QHBoxLayout(m_controls);
    row->setContentsMargins(24, 0, 24, 0);
    const QColor translucent(255, 255, 255, 55);
    // Equal stretches stand before, between and after the four controls, so spare width is shared
    // evenly at any page width.
    row->addStretch();
    row->addWidget(videoControl(m_controls, translucent, &m_muteButton, &m_muteLabel));
    row->addStretch();
    row->addWidget(videoControl(m_controls, translucent, &m_cameraButton, &m_cameraLabel));
    row->addStretch();
    row->addWidget(videoControl(m_controls, translucent, &m_switchButton, &m_switchLabel));
    row->addStretch();
    row->addWidget(
        videoControl(m_controls, QColor(0xE5, 0x39, 0x35), &m_hangUpButton, &m_hangUpLabel));
    row->addStretch();
    // These two icons never change. The microphone and camera icons depend on the call's state and
    // are set in redraw().
    m_switchButton->setIcon(MaterialIcons::icon(QStringLiteral("switch_camera"), Qt::white, 28));
    m_hangUpButton->setIcon(MaterialIcons::icon(QStringLiteral("call_end"), Qt::white, 28));
    connect(m_muteButton, &QToolButton::clicked, this, &VideoCallScreen::toggleMute);
    connect(m_cameraButton, &QToolButton::clicked, this, &VideoCallScreen::toggleCamera);
    connect(m_switchButton, &QToolButton::clicked, this, &VideoCallScreen::switchCamera);
    connect(m_hangUpButton, &QToolButton::clicked, this, &VideoCallScreen::hangUp);
    // Keyboard focus follows the controls in the order they were added to the row.
    setTabOrder(m_muteButton, m_cameraButton);
    setTabOrder(m_cameraButton, m_switchButton);
    setTabOrder(m_switchButton, m_hangUpButton);
}

void VideoCallScreen::initRenderers()
{
    // Qt's renderers need no set-up of their own: attach the engine's streams at once.
    VoiceCallService &engine = VoiceCallService::instance();
    // The local stream is taken once, here. The remote one may come or change later, so it is also
    // followed by signal.
    m_local->setSource(engine.localStream());
    m_remote->setSource(engine.remoteStream());
    connect(&engine, &VoiceCallService::remoteStreamChanged, this,
            &VideoCallScreen::onRemoteStream);
    // Until this is set, showsRemoteVideo() and showsLocalVideo() answer false outside a preview.
    m_renderersReady = true;
}

void VideoCallScreen::retranslate()
{
    // May be null, in which case the German words stand in. The microphone's label is missing here
    // because it depends on the muted state; the redraw() at the end sets it and copies the new
    // labels into the accessible names.
    const AppLocalizations *texts = AppLocalizations::of(this);
    m_cameraLabel->setText(texts ? texts->camera() : QStringLiteral("Kamera"));
    m_switchLabel->setText(texts ? texts->camera() : QStringLiteral("Kamera"));
    m_hangUpLabel->setText(texts ? texts->hangUp() : QStringLiteral("Auflegen"));
    setAccessibleName(m_peerName);
    redraw();
}

// ---- following the call

void VideoCallScreen::onCallState(CallState state)
{
    if (!StillShown(this))
        return;
    // The timer's existence marks that the clock has begun. A second in-call report, say after 40
    // seconds, therefore neither resets the count nor starts another timer.
    if (state == CallState::inCall && !m_durationTimer) {
        m_callDuration = std::chrono::seconds(0);
        m_durationTimer = AppTimer::create(this);
        connect(m_durationTimer, &AppTimer::timeout, this, &VideoCallScreen::onClockTick);
        m_durationTimer->start(clockInterval);
    } else if (state == CallState::idle) {
        // Nothing is redrawn on this path, as the page is on its way out.
        popIfNeeded();
        return;
    }
    redraw();
}

void VideoCallScreen::onRemoteStream(std::shared_ptr<MediaStream> stream)
{
    // The renderer gets the new stream even if the page is no longer shown; only the redraw
    // depends on that.
    m_remote->setSource(std::move(stream));
    if (StillShown(this))
        redraw();
}

void VideoCallScreen::onClockTick()
{
    // A tick can still arrive after the page was closed but before it is deleted; the clock then
    // stops itself.
    if (!StillShown(this)) {
        m_durationTimer->stop();
        return;
    }
    // Counts ticks instead of measuring from a start time: 75 ticks are 75 seconds.
    m_callDuration += std::chrono::seconds(1);
    redraw();
}

bool VideoCallScreen::isClockRunning() const
{
    // False before the first in-call state as well as after the clock was stopped.
    return m_durationTimer && m_durationTimer->isActive();
}

// ---- controls

void VideoCallScreen::toggleMute()
{
    // No copy of the muted state is kept here. redraw() asks the engine again, so the button shows
    // what the engine holds, not what the click wanted.
    VoiceCallService::instance().toggleMute();
    redraw();
}

void VideoCallScreen::toggleCamera()
{
    // The redraw also swaps the own picture for the camera-off icon, through showsLocalVideo().
    VoiceCallService::instance().toggleCamera();
    redraw();
}

void VideoCallScreen::switchCamera()
{
    // A click handler cannot wait, so the task runs on by itself.
    detach(runSwitchCamera(), "CALL");
}

QCoro::Task<> VideoCallScreen::runSwitchCamera()
{
    // Made before the wait because the page may be gone when the coroutine resumes. Testing this
    // local object does not touch the page.
    StillShown shown(this);
    co_await VoiceCallService::instance().switchCamera();
    if (shown)
        redraw();
}

void VideoCallScreen::hangUp()
{
    // The page closes without waiting for the engine to report idle.
    VoiceCallService::instance().endCall();
    popIfNeeded();
}

void VideoCallScreen::popIfNeeded()
{
    // The hang-up and the idle state that follows it close the page only once.
    if (m_popped)
        return;
    // Set before the removal, so an idle report arriving meanwhile finds the work done.
    m_popped = true;
    if (m_durationTimer)
        m_durationTimer->stop();
    // Without a navigator, or as the only page on the stack (depth 1), the page stays where it is.
    Navigator *nav = navigator();
    if (!StillShown(this) || !nav || nav->depth() < 2)
        return;
    // The page lives until the call ends, also when a dialog or page was opened above it: it
    // goes from wherever it lies, and what lies above stays.
    nav->remove(this);
}

// ---- showing

CallState VideoCallScreen::shownState() const
{
    // A preview, once set, wins over the engine here and in the functions below.
    return m_preview ? m_preview->state : VoiceCallService::instance().callState();
}

bool VideoCallScreen::shownMuted() const
{
    return m_preview ? m_preview->muted : VoiceCallService::instance().isMuted();
}

bool VideoCallScreen::shownCameraOff() const
{
    return m_preview ? m_preview->cameraOff : VoiceCallService::instance().isCameraOff();
}

bool VideoCallScreen::showsRemoteVideo() const
{
    if (m_preview)
        return !m_preview->remote.isNull();
    return m_renderersReady && m_remote->hasVideo();
}

bool VideoCallScreen::showsLocalVideo() const
{
    // Camera off comes first: it hides the own picture even if the renderer still holds a frame.
    if (shownCameraOff())
        return false;
    if (m_preview)
        return !m_preview->local.isNull();
    return m_renderersReady && m_local->hasVideo();
}

void VideoCallScreen::redraw()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    const QString calling = texts ? texts->calling() : QStringLiteral("Anrufen...");
    // Any state other than in-call is shown as calling.
    const bool inCall = shownState() == CallState::inCall;
    const std::chrono::seconds duration = m_preview ? m_preview->duration : m_callDuration;

    const bool remoteVideo = showsRemoteVideo();
    // The two are exact opposites, so one of them always fills the page. Without remote video the
    // placeholder names the peer during the call and says "calling" before it.
    m_remote->setVisible(remoteVideo);
    m_placeholder->setVisible(!remoteVideo);
    m_placeholderLine->setText(inCall ? m_peerName : calling);

    const bool localVideo = showsLocalVideo();
    m_local->setVisible(localVideo);
    m_localOff->setVisible(!localVideo);

    m_title->setText(m_peerName);
    m_status->setText(inCall ? callTimeText(duration) : calling);

    const bool muted = shownMuted();
    m_muteButton->setIcon(MaterialIcons::icon(
        muted ? QStringLiteral("mic_off") : QStringLiteral("mic"), Qt::white, 28));
    m_muteLabel->setText(muted ? (texts ? texts->micMuted() : QStringLiteral("Stumm"))
                               : (texts ? texts->micOn() : QStringLiteral("Mikrofon")));
    m_cameraButton->setIcon(MaterialIcons::icon(shownCameraOff() ? QStringLiteral("videocam_off")
                                                                 : QStringLiteral("videocam"),
                                                Qt::white, 28));
    // The buttons carry icons only, so a screen reader needs the labels' words. Copied after the
    // labels have been set above.
    m_muteButton->setAccessibleName(m_muteLabel->text());
    m_cameraButton->setAccessibleName(m_cameraLabel->text());
    m_switchButton->setAccessibleName(m_switchLabel->text());
    m_hangUpButton->setAccessibleName(m_hangUpLabel->text());
    // New texts can change the height the titles and controls ask for, so they are placed again.
    layoutLayers();
}

void VideoCallScreen::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    layoutLayers();
}

void VideoCallScreen::layoutLayers()
{
    const QRect page = rect();
    m_remote->setGeometry(page);
    m_placeholder->setGeometry(page);
    const int margin = 20;
    // On a page 400 wide the frame starts at 400 - 108 - 20 = 272.
    m_localFrame->move(page.width() - localFrameWidth - margin, margin);
    // Three margins: left of the titles, between them and the frame, and right of the frame. At
    // 400 the titles get 232 and end at 252, 20 before the frame; below 168 the width stays at
    // zero instead of going negative.
    const int titleWidth = std::max(0, page.width() - localFrameWidth - 3 * margin);
    m_topLeft->setGeometry(margin, margin, titleWidth, m_topLeft->sizeHint().height());
    const int controlsHeight = m_controls->sizeHint().height();
    m_controls->setGeometry(0, page.height() - controlsHeight - 32, page.width(), controlsHeight);
    // The last one raised lies on top, so the controls stay clickable over the frame and the
    // titles, and the video stays beneath.
    m_localFrame->raise();
    m_topLeft->raise();
    m_controls->raise();
}

// ---- gallery

void VideoCallScreen::showPreview(const Preview &preview)
{
    // Must be set before the redraw, which would otherwise read the engine. Whether a picture is
    // shown is then decided by the preview's images being null or not, not by the renderers.
    m_preview = preview;
    m_remote->showFrame(preview.remote);
    m_local->showFrame(preview.local);
    redraw();
}
