#pragma once

#include "services/platform/installer_image.h"

#include <QStringList>

#include <functional>

// An installer that records the images it is given and answers as the test says.
class FakeInstallerImage : public InstallerImage
{
public:
    QCoro::Task<bool> open(QString imagePath) override;

    QStringList opened;
    bool answer = true;
    bool fail = false;
    // Runs when an image arrives, before the answer (to look at the caller's state then).
    std::function<void(const QString &)> onOpen;
};
