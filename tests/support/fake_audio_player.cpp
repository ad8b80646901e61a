#include "support/fake_audio_player.h"

#include <stdexcept>

QCoro::Task<> FakeAudioPlayer::play(QByteArray wavData, bool loop)
{
    played.append(wavData);
    looping = loop;
    playing = true;
    co_await startGate.pass();
    if (fail) {
        playing = false;
        throw std::runtime_error("no audio output");
    }
}
