#pragma once

#include "services/platform/audio_player.h"
#include "support/fake_gate.h"

#include <QByteArray>
#include <QList>

// A player that remembers what it was asked to play. Closing its gate holds the start of the
// sound output, as a slow sound server would; a failing one fails once its start comes.
class FakeAudioPlayer : public AudioPlayer
{
public:
    QCoro::Task<> play(QByteArray wavData, bool loop) override;
    void stop() override { playing = false; }
    bool isPlaying() const override { return playing; }

    QList<QByteArray> played;
    bool looping = false;
    bool playing = false;
    bool fail = false;
    FakeGate startGate;
};
