#pragma once

#include "services/wizard/wizard_finalize_result.h"
#include "widgets/kit/placeholder_page.h"

// The application status page after submission. A stand-in until the wizard is built.
class WizardFinalScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit WizardFinalScreen(WizardFinalizeResult result, QWidget *parent = nullptr);

    const WizardFinalizeResult &result() const { return m_result; }

    void retranslate() override;

private:
    WizardFinalizeResult m_result;
};
