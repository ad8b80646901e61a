#pragma once

#include "services/platform/short_sound_player.h"
#include "support/fake_audio_player.h"

#include <QList>

#include <memory>

// Makes FakeAudioPlayers and keeps them for the test to look at.
class FakeShortSoundPlayer : public ShortSoundPlayer
{
public:
    std::unique_ptr<AudioPlayer> createPlayer() override;

    // The players made so far, in order (owned by the engine that asked for them).
    QList<FakeAudioPlayer *> players;
    bool failPlay = false;
    // New players hold the start of their sound output until the test opens their gate.
    bool holdStarts = false;
};
