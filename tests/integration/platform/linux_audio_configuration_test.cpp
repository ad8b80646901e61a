#include "plugins/linux_audio_configuration.h"
#include "plugins/linux_short_sound_player.h"
#include "plugins/webrtc_plugin_loader.h"
#include "services/platform/audio_player.h"
#include "support/pulse_audio_server.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// What the audio configuration reports is what the sound server sees of a call tone's stream:
// on the default output, and with no media role that would pause or lower other audio.
TEST(LinuxAudioConfigurationTest, ReportsTheTonesStreamAsTheSoundServerHasIt)
{
    qputenv("GST_REGISTRY", KALVORO_GST_REGISTRY);
    PulseAudioServer pulse(PulseAudioServer::Source::none);
    ASSERT_TRUE(pulse.start());

    const AudioConfiguration::Settings settings = LinuxAudioConfiguration().current();
    EXPECT_EQ(settings.soundServer, QStringLiteral("PulseAudio"));
    EXPECT_TRUE(settings.output.isEmpty()) << "the default output";
    EXPECT_TRUE(settings.role.isEmpty());
    EXPECT_TRUE(settings.mixesWithOthers);

    LinuxShortSoundPlayer sounds(std::make_shared<WebRtcPluginLoader>());
    const std::unique_ptr<AudioPlayer> player = sounds.createPlayer();
    QFile tone(QStringLiteral(":/assets/sounds/ringback.wav"));
    ASSERT_TRUE(tone.open(QIODevice::ReadOnly));
    // The task finishes once the tone plays.
    ASSERT_NO_THROW(runTask(player->play(tone.readAll(), true), 10s));
    EXPECT_TRUE(player->isPlaying());

    // This process's playback stream, as the server lists it.
    const QString marker =
        QStringLiteral("application.process.id = \"%1\"").arg(QCoreApplication::applicationPid());
    QString stream;
    ASSERT_TRUE(waitUntil(
        [&] {
            const QString listing =
                pulse.pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")});
            for (const QString &block : listing.split(QStringLiteral("Sink Input #"))) {
                if (block.contains(marker))
                    stream = block;
            }
            return !stream.isEmpty();
        },
        10s));
    EXPECT_FALSE(stream.contains(QStringLiteral("media.role"))) << stream.toStdString();

    // On the default output.
    const QString info = pulse.pactl({QStringLiteral("info")});
    const QString defaultSink =
        QRegularExpression(QStringLiteral("Default Sink: (\\S+)")).match(info).captured(1);
    ASSERT_FALSE(defaultSink.isEmpty()) << info.toStdString();
    QString sinkIndex;
    for (const QString &line :
         pulse.pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")})
             .split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() > 1 && fields.at(1) == defaultSink)
            sinkIndex = fields.at(0);
    }
    ASSERT_FALSE(sinkIndex.isEmpty());
    EXPECT_TRUE(stream.contains(QStringLiteral("Sink: ") + sinkIndex + QLatin1Char('\n')))
        << stream.toStdString();
    player->stop();
}

// A tone stopped, or replaced, before its output started has nothing to report: its task
// finishes quietly, and the one that replaced it plays.
TEST(LinuxAudioConfigurationTest, ATonesTaskFinishesQuietlyWhenItIsStoppedBeforeItPlays)
{
    qputenv("GST_REGISTRY", KALVORO_GST_REGISTRY);
    PulseAudioServer pulse(PulseAudioServer::Source::none);
    ASSERT_TRUE(pulse.start());
    LinuxShortSoundPlayer sounds(std::make_shared<WebRtcPluginLoader>());
    const std::unique_ptr<AudioPlayer> player = sounds.createPlayer();
    QFile file(QStringLiteral(":/assets/sounds/ringback.wav"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray tone = file.readAll();

    auto stopped = player->play(tone, true);
    player->stop();
    EXPECT_NO_THROW(runTask(std::move(stopped), 10s));
    EXPECT_FALSE(player->isPlaying());

    auto replaced = player->play(tone, true);
    auto replacing = player->play(tone, true);
    EXPECT_NO_THROW(runTask(std::move(replaced), 10s));
    EXPECT_NO_THROW(runTask(std::move(replacing), 10s));
    EXPECT_TRUE(player->isPlaying());
    player->stop();
}
