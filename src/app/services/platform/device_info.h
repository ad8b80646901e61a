#pragma once

#include <QString>

// What the platform tells about the machine, for the device's identity on the server.
struct DeviceInfo
{
    QString computerName;
    // A stable id of the installed system; empty when the system has none.
    QString systemGuid;
    QString model;
    // The operating system's release text (the kernel release).
    QString osRelease;
    // The operating system's version; parts the system does not give are 0.
    int majorVersion = 0;
    int minorVersion = 0;
    int patchVersion = 0;
};
