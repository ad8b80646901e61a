#pragma once

#include <QByteArray>

// Plays one short sound at a time on the default output.
class AudioPlayer
{
public:
    virtual ~AudioPlayer() = default;

    // Plays the WAV data from its start, once or over and over; a sound already playing is
    // replaced. Throws std::runtime_error when the data cannot be played.
    virtual void play(const QByteArray &wavData, bool loop) = 0;
    // Never fails.
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
};
