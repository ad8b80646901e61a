#include "services/updates/disk_image_installer.h"

#include "services/core/platform_identity.h"
#include "services/platform/platform_registry.h"
#include "services/platform/process_runner.h"
#include "utils/console.h"

QCoro::Task<bool> DiskImageInstaller::open(QString imagePath)
{
    const auto runner = PlatformRegistry::instance().get<ProcessRunner>();
    Console::line(QStringLiteral("[Update] macOS: Mounting DMG"));
    const QString mount = QString::fromLatin1(PlatformIdentity::Update::mountCommand);
    const QStringList mountArguments = {QString::fromLatin1(PlatformIdentity::Update::mountVerb),
                                        imagePath};
    const int mounted = co_await runner->run(mount, mountArguments);
    if (mounted != 0) {
        Console::line(QStringLiteral("[Update] ") + mount + QStringLiteral(" exited with ")
                      + QString::number(mounted));
        co_return false;
    }
    const QString open = QString::fromLatin1(PlatformIdentity::Update::openCommand);
    const QStringList openArguments = {
        QString::fromLatin1(PlatformIdentity::Update::installerVolume)};
    const int opened = co_await runner->run(open, openArguments);
    if (opened != 0) {
        Console::line(QStringLiteral("[Update] ") + open + QStringLiteral(" exited with ")
                      + QString::number(opened));
        co_return false;
    }
    co_return true;
}
