#pragma once

#include <QtPlugin>

#include <memory>

class AudioPlayer;

// Makes players for short sounds (the call tones). On Linux it lives in the WebRTC engine's
// plug-in, which maps the media framework anyway, and is loaded with it on first use.
class ShortSoundPlayer
{
public:
    static constexpr const char *kindName = "short-sound player";
    virtual ~ShortSoundPlayer() = default;

    // Throws std::runtime_error when no player can be made.
    virtual std::unique_ptr<AudioPlayer> createPlayer() = 0;
};

#define KalvoroShortSoundPlayer_iid "de.kalvoro-ev.mitglied.ShortSoundPlayer/1.0"
Q_DECLARE_INTERFACE(ShortSoundPlayer, KalvoroShortSoundPlayer_iid)
