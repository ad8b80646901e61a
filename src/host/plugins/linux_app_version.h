#pragma once

#include "services/platform/app_version.h"

// The app's version on Linux: the project version the build compiled in (the same that the
// package carries).
class LinuxAppVersion : public AppVersion
{
public:
    QCoro::Task<QString> version() override;
};
