#include "support/fake_short_sound_player.h"

std::unique_ptr<AudioPlayer> FakeShortSoundPlayer::createPlayer()
{
    auto player = std::make_unique<FakeAudioPlayer>();
    player->fail = failPlay;
    if (holdStarts)
        player->startGate.close();
    players.append(player.get());
    return player;
}
