#pragma once

#include "services/platform/audio_configuration.h"

// The call tones' stream on Linux: the short-sound player's pipeline ends in PulseAudio's sink
// on the default output and sets no stream properties, so the stream has no media role and
// Debian's role modules (which pause or lower other audio for "phone" streams) leave the
// user's music alone.
class LinuxAudioConfiguration : public AudioConfiguration
{
public:
    Settings current() const override;
};
