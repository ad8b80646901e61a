#include "support/fake_installer_image.h"

#include <stdexcept>

QCoro::Task<bool> FakeInstallerImage::open(QString imagePath)
{
    opened.append(imagePath);
    if (onOpen)
        onOpen(imagePath);
    if (fail)
        throw std::runtime_error("installer could not be started");
    const bool result = answer;
    co_return result;
}
