#pragma once

#include "services/platform/short_sound_player.h"

#include <memory>

class WebRtcPluginLoader;

// The call tones on Linux: players from the WebRTC plug-in, which maps GStreamer anyway and is
// loaded with the first tone.
class LinuxShortSoundPlayer : public ShortSoundPlayer
{
public:
    explicit LinuxShortSoundPlayer(std::shared_ptr<WebRtcPluginLoader> loader);

    std::unique_ptr<AudioPlayer> createPlayer() override;

private:
    std::shared_ptr<WebRtcPluginLoader> m_loader;
};
