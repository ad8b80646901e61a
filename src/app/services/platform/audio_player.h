#pragma once

#include <QByteArray>
#include <QCoroTask>

// Plays one short sound at a time on the default output.
class AudioPlayer
{
public:
    virtual ~AudioPlayer() = default;

    // Plays the WAV data from its start, once or over and over; a sound already playing is
    // replaced. The sound output may start a moment later, off the calling thread: the task
    // finishes once it plays, and fails with std::runtime_error when the data cannot be played
    // or the output does not start. isPlaying is true from the call on.
    virtual QCoro::Task<> play(QByteArray wavData, bool loop) = 0;
    // Never fails.
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
};
