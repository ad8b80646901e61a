#pragma once

#include "services/platform/audio_player.h"

#include <QByteArray>

#include <memory>

// Plays a PCM WAV file once or in a loop on the default output, through a small pipeline of its
// own (appsrc into the sound server). The pipeline is built, started and stopped on the tones'
// lane: connecting to the sound server can take long, and never on the GUI thread.
class GstAudioPlayer : public AudioPlayer
{
public:
    GstAudioPlayer();
    ~GstAudioPlayer() override;

    QCoro::Task<> play(QByteArray wavData, bool loop) override;
    void stop() override;
    bool isPlaying() const override;

    // Shared with the pipeline's callbacks.
    struct Playback;

private:
    std::shared_ptr<Playback> m_playback;
};
