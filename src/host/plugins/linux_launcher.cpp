#include "plugins/linux_launcher.h"
#include "utils/console.h"

#include <QCoroProcess>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <chrono>

#include <unistd.h>

namespace {

QString launcherProgram(const QString &nameOrPath)
{
    if (nameOrPath.contains(QLatin1Char('/')))
        return QFileInfo(nameOrPath).isExecutable() ? nameOrPath : QString();
    return QStandardPaths::findExecutable(nameOrPath);
}

} // namespace

LinuxLauncher::LinuxLauncher(QString xdgOpen, QString xdgMime, std::chrono::milliseconds limit)
    : m_xdgOpen(std::move(xdgOpen))
    , m_xdgMime(std::move(xdgMime))
    , m_limit(limit)
{}

bool LinuxLauncher::isLaunchable(const QUrl &url)
{
    static const QRegularExpression scheme(QStringLiteral("^[a-z][a-z0-9+.-]*$"));
    if (!url.isValid() || url.scheme().isEmpty() || !scheme.match(url.scheme()).hasMatch())
        return false;
    // Files by their absolute path only.
    return !url.isLocalFile() || url.toLocalFile().startsWith(QLatin1Char('/'));
}

QCoro::Task<bool> LinuxLauncher::canLaunch(QUrl url)
{
    if (!isLaunchable(url))
        co_return false;
    const QString scheme = url.scheme();
    // Files and web pages always have an opener on a desktop that has xdg-open at all.
    const bool common = scheme == QLatin1String("http") || scheme == QLatin1String("https")
                        || scheme == QLatin1String("file");
    if (launcherProgram(m_xdgOpen).isEmpty())
        co_return false;
    if (common)
        co_return true;
    const QString mime = launcherProgram(m_xdgMime);
    if (mime.isEmpty())
        co_return false;
    QProcess process;
    auto coProcess = qCoro(process);
    const QStringList arguments{QStringLiteral("query"), QStringLiteral("default"),
                                QStringLiteral("x-scheme-handler/") + scheme};
    const bool started = co_await coProcess.start(mime, arguments);
    if (!started)
        co_return false;
    // A named result: GCC 12 miscompiles a co_await inside a negated condition.
    const bool finished = co_await coProcess.waitForFinished(std::chrono::seconds(5));
    if (!finished) {
        process.kill();
        process.waitForFinished(1000);
        co_return false;
    }
    // xdg-mime names the handler's desktop file, or prints nothing when there is none.
    co_return process.exitStatus() == QProcess::NormalExit &&process.exitCode() == 0
        && !process.readAllStandardOutput().trimmed().isEmpty();
}

QCoro::Task<bool> LinuxLauncher::launch(QUrl url)
{
    if (!isLaunchable(url))
        co_return false;
    const QString program = launcherProgram(m_xdgOpen);
    if (program.isEmpty()) {
        Console::line("Launcher", QStringLiteral("xdg-open is missing (Debian package xdg-utils)"));
        co_return false;
    }
    // The link is one argument. A file goes over as its absolute path (it starts with "/", so
    // it never reads as an option).
    const QString argument =
        url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);
    // Owned by nobody: when xdg-open outlives the wait, the object must outlive this call
    // (deleting a running QProcess kills it); it goes once the program has ended.
    auto *process = new QProcess();
    process->setProgram(program);
    process->setArguments({argument});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // A session of its own: a terminal's hang-up or Ctrl-C that ends the app leaves it be.
    process->setChildProcessModifier([] { ::setsid(); });
    auto coProcess = qCoro(process);
    const bool started = co_await coProcess.start();
    if (!started) {
        Console::line("Launcher", QStringLiteral("could not start ") + program);
        process->deleteLater();
        co_return false;
    }
    const bool finished = co_await coProcess.waitForFinished(m_limit);
    if (!finished && process->state() != QProcess::NotRunning) {
        Console::line("Launcher", QStringLiteral("xdg-open is still running; the link counts as "
                                                 "opened"));
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        co_return true;
    }
    const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    if (!opened)
        Console::line("Launcher", QStringLiteral("xdg-open failed with exit status ")
                                      + QString::number(process->exitCode()));
    process->deleteLater();
    co_return opened;
}
