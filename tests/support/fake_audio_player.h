#pragma once

#include "services/platform/audio_player.h"

#include <QByteArray>
#include <QList>

// A player that remembers what it was asked to play.
class FakeAudioPlayer : public AudioPlayer
{
public:
    void play(const QByteArray &wavData, bool loop) override;
    void stop() override { playing = false; }
    bool isPlaying() const override { return playing; }

    QList<QByteArray> played;
    bool looping = false;
    bool playing = false;
    bool fail = false;
};
