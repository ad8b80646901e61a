#include "services/wizard/wizard_step.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<WizardStep, const char *>, 18> wizardStepNames{{
    {WizardStep::intro, "intro"},
    {WizardStep::introDone, "intro_done"},
    {WizardStep::stufe1a, "1a"},
    {WizardStep::stufe1b, "1b"},
    {WizardStep::stufe1b1, "1b1"},
    {WizardStep::stufe1c, "1c"},
    {WizardStep::stufe1d, "1d"},
    {WizardStep::stufe1e, "1e"},
    {WizardStep::stufe1f, "1f"},
    {WizardStep::stufe2, "2"},
    {WizardStep::stufe3, "3"},
    {WizardStep::stufe3Upload, "3_upload"},
    {WizardStep::stufe4, "4"},
    {WizardStep::stufe5, "5"},
    {WizardStep::stufe6, "6"},
    {WizardStep::stufe7, "7"},
    {WizardStep::stufe8, "8"},
    {WizardStep::done, "done"},
}};

} // namespace

QString wizardStepName(WizardStep step)
{
    for (const auto &[candidate, name] : wizardStepNames) {
        if (candidate == step)
            return QString::fromLatin1(name);
    }
    return QStringLiteral("intro");
}

WizardStep wizardStepFromName(QStringView name)
{
    for (const auto &[step, wire] : wizardStepNames) {
        if (name == QLatin1String(wire))
            return step;
    }
    return WizardStep::intro;
}

int wizardStageNumber(WizardStep step)
{
    switch (step) {
    case WizardStep::stufe1a:
    case WizardStep::stufe1b:
    case WizardStep::stufe1b1:
    case WizardStep::stufe1c:
    case WizardStep::stufe1d:
    case WizardStep::stufe1e:
    case WizardStep::stufe1f:
        return 1;
    case WizardStep::stufe2:
        return 2;
    case WizardStep::stufe3:
    case WizardStep::stufe3Upload:
        return 3;
    case WizardStep::stufe4:
        return 4;
    case WizardStep::stufe5:
        return 5;
    case WizardStep::stufe6:
        return 6;
    case WizardStep::stufe7:
        return 7;
    case WizardStep::stufe8:
        return 8;
    case WizardStep::intro:
    case WizardStep::introDone:
    case WizardStep::done:
        break;
    }
    return 0;
}
