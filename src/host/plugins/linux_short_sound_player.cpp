#include "plugins/linux_short_sound_player.h"

#include "plugins/webrtc_plugin_loader.h"
#include "services/platform/audio_player.h"

#include <QObject>

#include <stdexcept>

LinuxShortSoundPlayer::LinuxShortSoundPlayer(std::shared_ptr<WebRtcPluginLoader> loader)
    : m_loader(std::move(loader))
{}

std::unique_ptr<AudioPlayer> LinuxShortSoundPlayer::createPlayer()
{
    auto *sounds = qobject_cast<ShortSoundPlayer *>(m_loader->root());
    if (!sounds)
        throw std::runtime_error("the WebRTC plug-in has no sound player");
    return sounds->createPlayer();
}
