// The call pages: the ringing page for a voice and a video offer, and the active voice-call
// face with each connection quality, muted and loudspeaker states and a long call.
#include "gallery_registry.h"
#include "gallery_scene.h"

#include "screens/calls/native_call_screen.h"

#include <optional>

using namespace std::chrono_literals;

namespace {

void galleryRinging(GalleryScene &scene, bool video)
{
    NativeCallScreen::Settings settings;
    settings.callerName = QStringLiteral("Mara Lindqvist");
    settings.isIncoming = true;
    settings.isSpeakerOn = true;
    settings.isVideo = video;
    scene.push(new NativeCallScreen(std::move(settings)));
}

void galleryActive(GalleryScene &scene, std::optional<QString> quality, bool muted, bool speaker,
                   std::chrono::seconds duration)
{
    NativeCallScreen::Settings settings;
    settings.callerName = QStringLiteral("Mara Lindqvist");
    settings.isIncoming = true;
    settings.isAccepted = true;
    settings.networkQuality = std::move(quality);
    settings.isMuted = muted;
    settings.isSpeakerOn = speaker;
    settings.callDuration = duration;
    scene.push(new NativeCallScreen(std::move(settings)));
}

} // namespace

GALLERY_ENTRY(callRingingVoice, "call_ringing_voice")
{
    galleryRinging(scene, false);
}

GALLERY_ENTRY(callRingingVideo, "call_ringing_video")
{
    galleryRinging(scene, true);
}

GALLERY_ENTRY(callActiveGood, "call_active_good")
{
    galleryActive(scene, std::nullopt, false, false, 42s);
}

GALLERY_ENTRY(callActiveExcellent, "call_active_excellent")
{
    galleryActive(scene, QStringLiteral("excellent"), false, false, 42s);
}

GALLERY_ENTRY(callActivePoor, "call_active_poor")
{
    galleryActive(scene, QStringLiteral("poor"), false, false, 3s);
}

GALLERY_ENTRY(callActiveDisconnected, "call_active_disconnected")
{
    galleryActive(scene, QStringLiteral("disconnected"), false, false, 95s);
}

GALLERY_ENTRY(callActiveUnknown, "call_active_unknown")
{
    galleryActive(scene, QStringLiteral("unknown"), false, false, 95s);
}

GALLERY_ENTRY(callActiveMutedSpeaker, "call_active_muted_speaker")
{
    galleryActive(scene, QStringLiteral("good"), true, true, 3725s);
}
