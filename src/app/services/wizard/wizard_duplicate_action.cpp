#include "services/wizard/wizard_duplicate_action.h"

#include <QLatin1String>

std::optional<WizardDuplicateAction> wizardDuplicateActionFromName(QStringView name)
{
    if (name == QLatin1String("login"))
        return WizardDuplicateAction::login;
    if (name == QLatin1String("pending"))
        return WizardDuplicateAction::pending;
    if (name == QLatin1String("recently_withdrawn"))
        return WizardDuplicateAction::recentlyWithdrawn;
    if (name == QLatin1String("previously_withdrawn"))
        return WizardDuplicateAction::previouslyWithdrawn;
    if (name == QLatin1String("call_us"))
        return WizardDuplicateAction::callUs;
    return std::nullopt;
}
