#include "support/fake_audio_player.h"

#include <stdexcept>

void FakeAudioPlayer::play(const QByteArray &wavData, bool loop)
{
    if (fail)
        throw std::runtime_error("no audio output");
    played.append(wavData);
    looping = loop;
    playing = true;
}
