#pragma once

#include "services/platform/audio_player.h"

#include <QByteArray>

#include <gst/gst.h>

#include <memory>

// Plays a PCM WAV file once or in a loop on the default output, through a small pipeline of its
// own (appsrc into the sound server).
class GstAudioPlayer : public AudioPlayer
{
public:
    GstAudioPlayer();
    ~GstAudioPlayer() override;

    void play(const QByteArray &wavData, bool loop) override;
    void stop() override;
    bool isPlaying() const override;

    // Shared with the pipeline's callbacks.
    struct Playback;

private:
    std::shared_ptr<Playback> m_playback;
};
