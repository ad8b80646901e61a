#include "plugins/linux_installer_image.h"

#include <cstdio>

QCoro::Task<bool> LinuxInstallerImage::open(QString imagePath)
{
    std::fprintf(stdout,
                 "[Update] Installing a disk image is not supported on Linux; the verified "
                 "image stays at %s\n",
                 imagePath.toUtf8().constData());
    std::fflush(stdout);
    co_return false;
}
