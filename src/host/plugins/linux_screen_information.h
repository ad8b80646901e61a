#pragma once

#include "services/platform/screen_information.h"

// The screens as Qt's platform integration reports them (QScreen).
class LinuxScreenInformation : public ScreenInformation
{
public:
    QList<Screen> screens() const override;
};
