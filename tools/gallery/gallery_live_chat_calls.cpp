// Calls from the live chat: the call bars, the video call page and the chat header's call
// buttons, from canned states (no call engine).
#include "gallery_registry.h"
#include "gallery_scene.h"

#include "services/session/signed_in_session.h"

#include "screens/calls/video_call_screen.h"
#include "widgets/calls/calling_overlay.h"
#include "widgets/calls/in_call_overlay.h"
#include "widgets/chat/live_chat_dialog.h"
#include "widgets/kit/page.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

// A page holding one call bar near the top, as it sits above the chat's input.
Page *galleryCallBarPage(QWidget *bar)
{
    auto *page = new Page();
    // A layout made with the page as its parent installs itself there, and adding the bar makes
    // the page its parent. The page therefore owns a bar that arrived without one.
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 24, 16, 16);
    column->addWidget(bar);
    // The stretch takes up the spare height, which keeps the bar at the top instead of centring or
    // stretching it.
    column->addStretch();
    return page;
}

// The bar is returned without a parent, so the caller has to place it in a layout, as
// galleryCallBarPage() does, or delete it.
InCallOverlay *galleryInCallBar(bool muted, bool speakerOn, std::chrono::seconds duration)
{
    auto *bar = new InCallOverlay();
    bar->setPeerName(QStringLiteral("Eva Brandt"));
    bar->setDuration(duration);
    bar->setMuted(muted);
    bar->setSpeakerOn(speakerOn);
    return bar;
}

// A stand-in camera picture: a soft gradient with a few shapes, like the test pattern.
QImage galleryPicture(QSize size, QColor from, QColor to)
{
    // A new QImage holds undefined pixels; the gradient fill over the full rectangle gives each
    // one a value before the shapes are drawn.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    // The gradient runs from the top left corner to the bottom right one, whatever the shape of
    // the picture.
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(image.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // White at an alpha of 70 out of 255 leaves the gradient visible through the shapes.
    painter.setBrush(QColor(255, 255, 255, 70));
    // Positions scale with the picture, but both radii use the width, so the shape stays a circle
    // in portrait and landscape. At 480 by 640 the centre is (240, 268.8) and the radius 76.8.
    painter.drawEllipse(QPointF(size.width() * 0.5, size.height() * 0.42), size.width() * 0.16,
                        size.width() * 0.16);
    // The rectangle starts at 0.62 of the height and is 0.5 high, so it ends at 1.12 and the
    // picture cuts off its lower edge. At a height of 640 it runs from 396.8 to 716.8.
    painter.drawRoundedRect(
        QRectF(size.width() * 0.28, size.height() * 0.62, size.width() * 0.44, size.height() * 0.5),
        size.width() * 0.2, size.width() * 0.2);
    return image;
}

// The preview is applied before the page is pushed, so the page enters the scene already in its
// final state.
void galleryVideoPage(GalleryScene &scene, VideoCallScreen::Preview preview)
{
    auto *page = new VideoCallScreen(QStringLiteral("E. Brandt"));
    page->showPreview(preview);
    scene.push(page);
}

// Support and network are set to the same good values for both settings of connected, so the two
// button entries differ in that flag alone. The dialog has no messages, which keeps the picture on
// the header.
LiveChatDialog *galleryCallChat(GalleryScene &scene, bool connected)
{
    auto *dialog =
        new LiveChatDialog(QString(), QStringLiteral("Max Muster"), scene.stillSession().calls());
    dialog->showStateForGallery(42, {}, false, connected);
    dialog->setSupportStateForGallery(true, QStringLiteral("E. Brandt"), std::nullopt);
    dialog->setNetworkStateForGallery(QStringLiteral("wifi"), 42, QStringLiteral("good"));
    scene.showDialog(dialog, DialogOptions{true, DialogPlacement::FullScreen});
    return dialog;
}

} // namespace

GALLERY_ENTRY(callsCallingBar, "calls_calling_bar")
{
    scene.push(galleryCallBarPage(new CallingOverlay(QStringLiteral("Support"))));
}

GALLERY_ENTRY(callsInCallBarLive, "calls_in_call_bar_live")
{
    scene.push(galleryCallBarPage(galleryInCallBar(false, false, 75s)));
}

GALLERY_ENTRY(callsInCallBarMutedLong, "calls_in_call_bar_muted_long")
{
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds, so the duration text has to show hours;
    // the 75 seconds of the live bar are only 1 minute and 15 seconds.
    scene.push(galleryCallBarPage(galleryInCallBar(true, true, 3725s)));
}

GALLERY_ENTRY(callsVideoCalling, "calls_video_calling")
{
    // Neither a remote picture nor a duration is set, as the other side has not answered in this
    // state.
    VideoCallScreen::Preview preview;
    preview.state = CallState::calling;
    preview.local = galleryPicture({480, 640}, QColor(0x8D, 0x6E, 0x63), QColor(0x4E, 0x34, 0x2E));
    galleryVideoPage(scene, preview);
}

GALLERY_ENTRY(callsVideoInCall, "calls_video_in_call")
{
    VideoCallScreen::Preview preview;
    preview.state = CallState::inCall;
    preview.duration = 3725s;
    preview.remote =
        galleryPicture({1280, 720}, QColor(0x42, 0x8B, 0xCA), QColor(0x1A, 0x23, 0x7E));
    // The local picture is portrait and the remote one landscape, so the page has to fit two
    // different shapes at once.
    preview.local = galleryPicture({480, 640}, QColor(0x8D, 0x6E, 0x63), QColor(0x4E, 0x34, 0x2E));
    galleryVideoPage(scene, preview);
}

GALLERY_ENTRY(callsVideoCameraOff, "calls_video_camera_off")
{
    VideoCallScreen::Preview preview;
    preview.state = CallState::inCall;
    preview.duration = 42s;
    preview.muted = true;
    // The local picture is left unset along with this flag, so only the remote one is supplied.
    preview.cameraOff = true;
    preview.remote =
        galleryPicture({1280, 720}, QColor(0x42, 0x8B, 0xCA), QColor(0x1A, 0x23, 0x7E));
    galleryVideoPage(scene, preview);
}

GALLERY_ENTRY(chatCallButtonsDisabled, "chat_call_buttons_disabled")
{
    galleryCallChat(scene, false);
}

GALLERY_ENTRY(chatCallButtonsEnabled, "chat_call_buttons_enabled")
{
    galleryCallChat(scene, true);
}

GALLERY_ENTRY(chatCallCalling, "chat_call_calling")
{
    // The call preview is laid over a connected chat that is already open; setCallStateForGallery
    // works on the dialog returned here.
    LiveChatDialog *dialog = galleryCallChat(scene, true);
    LiveChatDialog::CallPreview preview;
    preview.state = CallState::calling;
    dialog->setCallStateForGallery(preview);
}

GALLERY_ENTRY(chatCallInCall, "chat_call_in_call")
{
    LiveChatDialog *dialog = galleryCallChat(scene, true);
    LiveChatDialog::CallPreview preview;
    preview.state = CallState::inCall;
    preview.duration = 75s;
    // The answerer's full name differs from the support name "E. Brandt" set in galleryCallChat(),
    // so the picture shows which of the two the call display uses.
    preview.answererName = QStringLiteral("Eva Brandt");
    dialog->setCallStateForGallery(preview);
}
