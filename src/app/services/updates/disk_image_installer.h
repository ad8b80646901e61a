#pragma once

#include "services/platform/installer_image.h"

// The hand-over of a disk image on a Mac: mounts it with "hdiutil attach" and opens the
// mounted installer volume with "open", both through the ProcessRunner facility. A command
// that exits with a non-zero code is a failed hand-over.
class DiskImageInstaller : public InstallerImage
{
public:
    QCoro::Task<bool> open(QString imagePath) override;
};
