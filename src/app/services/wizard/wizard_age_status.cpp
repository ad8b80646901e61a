#include "services/wizard/wizard_age_status.h"

#include <QLatin1String>

std::optional<WizardAgeStatus> wizardAgeStatusFromName(QStringView name)
{
    if (name == QLatin1String("ok"))
        return WizardAgeStatus::ok;
    if (name == QLatin1String("minor"))
        return WizardAgeStatus::minor;
    if (name == QLatin1String("too_young"))
        return WizardAgeStatus::tooYoung;
    return std::nullopt;
}
