#include "support/pulse_audio_server.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <cmath>
#include <csignal>

#include <sys/types.h>

namespace {

QString pulseScript(const QString &socket, PulseAudioServer::Source source)
{
    QString script =
        QStringLiteral("load-module module-native-protocol-unix socket=%1 auth-anonymous=1\n"
                       "load-module module-null-sink sink_name=kalvoro_out "
                       "sink_properties=device.description=Test-Ausgabe\n")
            .arg(socket);
    if (source == PulseAudioServer::Source::sine440) {
        script += QStringLiteral(
            "load-module module-null-sink sink_name=kalvoro_tone "
            "sink_properties=device.description=Tongenerator\n"
            "load-module module-sine sink=kalvoro_tone frequency=440\n"
            "load-module module-remap-source master=kalvoro_tone.monitor source_name=kalvoro_mic "
            "source_properties=device.description=Test-Mikrofon\n"
            "set-default-source kalvoro_mic\n");
    }
    script += QStringLiteral("set-default-sink kalvoro_out\n");
    return script;
}

} // namespace

PulseAudioServer::PulseAudioServer(Source source)
    : m_source(source)
{}

PulseAudioServer::~PulseAudioServer()
{
    stop();
}

QString PulseAudioServer::address() const
{
    return QStringLiteral("unix:") + m_dir.filePath(QStringLiteral("native"));
}

QProcessEnvironment PulseAudioServer::clientEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), address());
    return env;
}

bool PulseAudioServer::start()
{
    if (!m_dir.isValid())
        return false;
    const QString scriptPath = m_dir.filePath(QStringLiteral("server.pa"));
    QFile script(scriptPath);
    if (!script.open(QIODevice::WriteOnly))
        return false;
    script.write(pulseScript(m_dir.filePath(QStringLiteral("native")), m_source).toUtf8());
    script.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_dir.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), m_dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.remove(QStringLiteral("DISPLAY"));
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(env);
    m_process->setStandardOutputFile(m_dir.filePath(QStringLiteral("pulse.log")));
    m_process->setStandardErrorFile(m_dir.filePath(QStringLiteral("pulse.log")));
    m_process->start(QStringLiteral("pulseaudio"),
                     {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                      QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                      QStringLiteral("--disallow-exit"), QStringLiteral("--log-target=stderr"),
                      QStringLiteral("-F"), scriptPath});
    if (!m_process->waitForStarted(5000))
        return false;
    m_pid = m_process->processId();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        if (m_process->state() == QProcess::NotRunning)
            return false;
        if (QFile::exists(m_dir.filePath(QStringLiteral("native")))
            && pactl({QStringLiteral("info")})
                   .contains(QLatin1String("Default Sink: kalvoro_out"))) {
            if (qEnvironmentVariableIsSet("PULSE_SERVER"))
                m_previousServer = qgetenv("PULSE_SERVER");
            qputenv("PULSE_SERVER", address().toUtf8());
            m_serverSet = true;
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

void PulseAudioServer::stop()
{
    if (m_serverSet) {
        if (m_previousServer)
            qputenv("PULSE_SERVER", *m_previousServer);
        else
            qunsetenv("PULSE_SERVER");
        m_serverSet = false;
    }
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(m_pid), SIGTERM);
    if (!m_process->waitForFinished(3000)) {
        ::kill(pid_t(m_pid), SIGKILL);
        m_process->waitForFinished(3000);
    }
}

QString PulseAudioServer::pactl(const QStringList &arguments) const
{
    QProcess process;
    process.setProcessEnvironment(clientEnvironment());
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QStringList PulseAudioServer::sourceOutputsOf(qint64 processId) const
{
    const QString listing = pactl({QStringLiteral("list"), QStringLiteral("source-outputs")});
    QStringList matching;
    const QString marker = QStringLiteral("application.process.id = \"%1\"").arg(processId);
    for (const QString &block :
         listing.split(QStringLiteral("Source Output #"), Qt::SkipEmptyParts)) {
        if (block.contains(marker))
            matching << block.trimmed();
    }
    return matching;
}

QByteArray PulseAudioServer::record(const QString &source, int milliseconds) const
{
    QProcess process;
    process.setProcessEnvironment(clientEnvironment());
    process.start(QStringLiteral("parec"),
                  {QStringLiteral("--device=") + source, QStringLiteral("--raw"),
                   QStringLiteral("--format=s16le"), QStringLiteral("--rate=8000"),
                   QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20")});
    if (!process.waitForStarted(5000))
        return {};
    QByteArray samples;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        process.waitForReadyRead(50);
        samples += process.readAllStandardOutput();
    }
    ::kill(pid_t(process.processId()), SIGTERM);
    process.waitForFinished(2000);
    samples += process.readAllStandardOutput();
    return samples;
}

double PulseAudioServer::dominantFrequency(const QByteArray &samples, int rate, double from,
                                           double to)
{
    const auto *data = reinterpret_cast<const qint16 *>(samples.constData());
    const qsizetype count = samples.size() / 2;
    double best = 0;
    double bestPower = -1;
    for (double frequency = from; frequency <= to; frequency += 5) {
        // Goertzel: the power of one frequency.
        const double coefficient = 2 * std::cos(2 * M_PI * frequency / rate);
        double previous = 0;
        double beforePrevious = 0;
        for (qsizetype i = 0; i < count; ++i) {
            const double current = data[i] + coefficient * previous - beforePrevious;
            beforePrevious = previous;
            previous = current;
        }
        const double power = previous * previous + beforePrevious * beforePrevious
                             - coefficient * previous * beforePrevious;
        if (power > bestPower) {
            bestPower = power;
            best = frequency;
        }
    }
    return best;
}

double PulseAudioServer::rms(const QByteArray &samples)
{
    const auto *data = reinterpret_cast<const qint16 *>(samples.constData());
    const qsizetype count = samples.size() / 2;
    if (count == 0)
        return 0;
    double sum = 0;
    for (qsizetype i = 0; i < count; ++i)
        sum += double(data[i]) * data[i];
    return std::sqrt(sum / double(count));
}
