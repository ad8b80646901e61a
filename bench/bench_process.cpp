#include "bench_process.h"

#include "fake_backend.h"

#include <QEventLoop>
#include <QTimer>

#include <ctime>

BenchProcess::BenchProcess(const QString &program, const FakeBackend &backend, bool quitAfterPaint)
    : m_program(program)
    , m_environment(QProcessEnvironment::systemEnvironment())
{
    const QString home = m_home.path();
    m_environment.insert(QStringLiteral("HOME"), home);
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    m_environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    m_environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    // Addresses where no bus listens: no fall-back to the user's session, no autolaunch.
    const QString noBus = QStringLiteral("unix:path=") + home + QStringLiteral("/no-bus");
    m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), noBus);
    m_environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), noBus);
    m_environment.remove(QStringLiteral("DISPLAY"));
    m_environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_environment.insert(QStringLiteral("KALVORO_API_HOST"), backend.hostAndPort());
    m_environment.insert(QStringLiteral("KALVORO_RELEASE_BASE"),
                         backend.baseUrl() + QStringLiteral("/mitglieder"));
    m_environment.insert(QStringLiteral("KALVORO_WEB_DOMAIN"), QStringLiteral("127.0.0.1"));
    m_environment.insert(QStringLiteral("KALVORO_PINNED_CA"), backend.caPemPath());
    // Not KALVORO_SYSTEM_CA: adding a root to the system's means reading every system root up
    // front, which a normal run never does (it looks roots up when a handshake needs them).
    // The clients with the system's trust then refuse the fake backend, as they would any
    // server with an unknown authority: the start-up report fails after its handshake.
    m_environment.remove(QStringLiteral("KALVORO_SYSTEM_CA"));
    if (quitAfterPaint)
        m_environment.insert(QStringLiteral("KALVORO_BENCH_QUIT_AFTER_PAINT"), QStringLiteral("1"));
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setStandardErrorFile(QProcess::nullDevice());
}

void BenchProcess::useSessionBus()
{
    m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                         qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
}

void BenchProcess::useSystemBus(const QString &address)
{
    m_environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address);
}

void BenchProcess::setEnvironment(const QString &name, const QString &value)
{
    m_environment.insert(name, value);
}

BenchProcess::~BenchProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void BenchProcess::start()
{
    // The program measures its first paint from this moment (CLOCK_MONOTONIC, as it reads it).
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    QProcessEnvironment environment = m_environment;
    environment.insert(QStringLiteral("KALVORO_BENCH_T0_NS"),
                       QString::number(double(now.tv_sec) * 1e9 + double(now.tv_nsec), 'f', 0));
    m_process.setProcessEnvironment(environment);
    m_process.start(m_program, {});
}

void BenchProcess::readOutput()
{
    m_output += m_process.readAllStandardOutput();
    // Only the marker matters; keep the buffer small over a long idle time.
    if (m_output.size() > 1 << 20 && !m_output.contains("FIRST_PAINT "))
        m_output = m_output.right(64);
}

std::optional<double> BenchProcess::paintMarker() const
{
    const int at = m_output.indexOf("FIRST_PAINT ");
    if (at < 0 || m_output.indexOf('\n', at) < 0)
        return std::nullopt;
    const QByteArray rest = m_output.mid(at + 12);
    return rest.left(rest.indexOf('\n')).toDouble();
}

std::optional<double> BenchProcess::waitForFirstPaint(int timeoutMs)
{
    // The wait sleeps in this process's event loop, so the fake backend and the stand-in
    // services living in it answer the program the moment it asks, as their real counterparts
    // would; a wait that polled the pipe would hold each answer (and each round trip of a TLS
    // handshake) until its next turn.
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &loop, [this, &loop] {
        readOutput();
        if (paintMarker())
            loop.quit();
    });
    QObject::connect(&m_process, &QProcess::finished, &loop, &QEventLoop::quit);
    readOutput();
    if (!paintMarker() && m_process.state() != QProcess::NotRunning) {
        deadline.start(timeoutMs);
        loop.exec();
    }
    readOutput();
    return paintMarker();
}

void BenchProcess::idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &loop,
                     [this] { readOutput(); });
    loop.exec();
}
