#include "services/updates/disk_image_installer.h"

#include "services/core/platform_identity.h"
#include "services/platform/platform_registry.h"
#include "services/platform/process_runner.h"

#include <cstdio>

namespace {
void diskImageConsole(const QString &line)
{
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}
} // namespace

QCoro::Task<bool> DiskImageInstaller::open(QString imagePath)
{
    const auto runner = PlatformRegistry::instance().get<ProcessRunner>();
    diskImageConsole(QStringLiteral("[Update] macOS: Mounting DMG"));
    const QString mount = QString::fromLatin1(PlatformIdentity::Update::mountCommand);
    const QStringList mountArguments = {QString::fromLatin1(PlatformIdentity::Update::mountVerb),
                                        imagePath};
    const int mounted = co_await runner->run(mount, mountArguments);
    if (mounted != 0) {
        diskImageConsole(QStringLiteral("[Update] ") + mount + QStringLiteral(" exited with ")
                         + QString::number(mounted));
        co_return false;
    }
    const QString open = QString::fromLatin1(PlatformIdentity::Update::openCommand);
    const QStringList openArguments = {
        QString::fromLatin1(PlatformIdentity::Update::installerVolume)};
    const int opened = co_await runner->run(open, openArguments);
    if (opened != 0) {
        diskImageConsole(QStringLiteral("[Update] ") + open + QStringLiteral(" exited with ")
                         + QString::number(opened));
        co_return false;
    }
    co_return true;
}
