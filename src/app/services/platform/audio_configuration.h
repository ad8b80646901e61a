#pragma once

#include <QString>

// How the short-sound player's sounds (the call tones) reach the speakers: through which sound
// server and output, and under which stream role. Only read: the player sets no role, since a
// role such as "phone" makes the sound servers' role modules pause or lower the user's other
// audio for as long as the stream lasts.
class AudioConfiguration
{
public:
    static constexpr const char *kindName = "audio configuration";
    virtual ~AudioConfiguration() = default;

    struct Settings
    {
        // The sound server the player writes to ("PulseAudio").
        QString soundServer;
        // The output's name; empty for the sound server's default output.
        QString output;
        // The stream's media role; empty when it has none.
        QString role;
        // Whether the sounds play over other audio rather than pausing or lowering it.
        bool mixesWithOthers = true;
    };

    // The settings the player uses for its streams now.
    virtual Settings current() const = 0;
};
