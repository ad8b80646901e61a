#include "plugins/linux_audio_configuration.h"

AudioConfiguration::Settings LinuxAudioConfiguration::current() const
{
    Settings settings;
    settings.soundServer = QStringLiteral("PulseAudio");
    return settings;
}
