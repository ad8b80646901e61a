#pragma once

#include <QString>
#include <QStringView>

// The steps of a membership application, in order. The server names them by their wire names
// ("intro_done", "1a", "3_upload", ...); save_step sends the wire name of its step.
enum class WizardStep {
    intro,
    introDone, // intro seen: resumed at stage 1a
    stufe1a,
    stufe1b,
    stufe1b1, // parent contact, applicants aged 16 or 17 only
    stufe1c,
    stufe1d,
    stufe1e,
    stufe1f,
    stufe2,
    stufe3,
    stufe3Upload, // stage 3 as the server may report it; no stage saves under it
    stufe4,
    stufe5,
    stufe6,
    stufe7,
    stufe8,
    done,
};

// The wire name of a step.
QString wizardStepName(WizardStep step);
// The step of a wire name; any other text, the empty one included, is the intro.
WizardStep wizardStepFromName(QStringView name);
// The stage number a step shows in its title (1 for all of 1a to 1f), 0 outside the stages.
int wizardStageNumber(WizardStep step);
