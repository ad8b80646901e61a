#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// A private PulseAudio server for call tests, reached through PULSE_SERVER (which it sets in
// this process while it runs): a null sink "kalvoro_out" as the default output, whose monitor
// tells what was played, and a 440 Hz microphone as the default source; the variant without a
// source has only the output (and its monitor, which is no microphone). Stopped by its process
// id.
//
// The microphone is a remapped monitor of a second null sink that a sine generator plays into:
// PulseAudio's own sine source hands out two seconds of sound at once, far from how a
// microphone behaves.
class PulseAudioServer
{
public:
    enum class Source { sine440, none };

    explicit PulseAudioServer(Source source = Source::sine440);
    ~PulseAudioServer();
    PulseAudioServer(const PulseAudioServer &) = delete;
    PulseAudioServer &operator=(const PulseAudioServer &) = delete;

    // Starts the server and points this process's PULSE_SERVER at it.
    bool start();
    // Stops it and puts PULSE_SERVER back.
    void stop();

    // "unix:/path/native".
    QString address() const;
    qint64 pid() const { return m_pid; }
    static constexpr const char *outputMonitor = "kalvoro_out.monitor";

    // Runs pactl against this server; its standard output.
    QString pactl(const QStringList &arguments) const;
    // The source outputs (recording streams) of the given process, as pactl lists them.
    QStringList sourceOutputsOf(qint64 processId) const;
    // Records from a source with parec: 16-bit mono samples at 8000 Hz.
    QByteArray record(const QString &source, int milliseconds) const;

    // The strongest frequency (Hz) in 16-bit samples, searched between from and to.
    static double dominantFrequency(const QByteArray &samples, int rate, double from = 100,
                                    double to = 2000);
    // The loudness of 16-bit samples (root mean square, 0..32767).
    static double rms(const QByteArray &samples);

private:
    QProcessEnvironment clientEnvironment() const;

    Source m_source;
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    qint64 m_pid = 0;
    std::optional<QByteArray> m_previousServer;
    bool m_serverSet = false;
};
