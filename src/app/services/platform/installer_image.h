#pragma once

#include <QCoroTask>
#include <QString>

// Hands a downloaded and verified installer image to the operating system's installer.
class InstallerImage
{
public:
    static constexpr const char *kindName = "installer image";
    virtual ~InstallerImage() = default;

    // True when the installer was opened for the user; false when the platform cannot install
    // the image or a step of the hand-over failed. Fails when a needed program cannot be
    // started at all.
    virtual QCoro::Task<bool> open(QString imagePath) = 0;
};
