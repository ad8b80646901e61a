#pragma once

#include <QString>

#include <optional>

// A newer release that an update check found.
struct UpdateInfo
{
    QString version;
    QString downloadUrl;
    QString changelog; // "" when the release gives none
    bool forceUpdate = false;
    // The image's SHA-256 digest in hexadecimal, either case; nothing when the release names
    // none (such an image is refused).
    std::optional<QString> sha256;
};
