#pragma once

#include "services/wizard/wizard_step.h"

#include <QString>

#include <optional>

// One of the three documents an applicant accepts at stages 6 to 8: the statutes, the privacy
// policy and the revocation notice. The titles are the same German words in every language;
// the addresses are settings.
struct WizardDocumentInfo
{
    int stufeNumber = 6;
    WizardStep step = WizardStep::stufe6;
    // The saved key that holds the acceptance ("satzung_read", ...).
    QString dataField;
    QString title;
    QString url;

    // The row of a document stage; nothing for any other step.
    static std::optional<WizardDocumentInfo> forStep(WizardStep step);
};
