#pragma once

#include "services/platform/installer_image.h"

// Linux has no installer for the app's disk image: says so in one line, leaves the verified
// image where it is and reports the hand-over as not done.
class LinuxInstallerImage : public InstallerImage
{
public:
    QCoro::Task<bool> open(QString imagePath) override;
};
