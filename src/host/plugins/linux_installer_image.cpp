#include "plugins/linux_installer_image.h"
#include "utils/console.h"

QCoro::Task<bool> LinuxInstallerImage::open(QString imagePath)
{
    Console::line("Update", QStringLiteral("Installing a disk image is not supported on Linux; "
                                           "the verified image stays at ")
                                + imagePath);
    co_return false;
}
