#pragma once

#include "widgets/kit/placeholder_page.h"

// The membership application wizard, which starts or resumes the applicant's application on
// this device. A stand-in until the wizard is built.
class WizardScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit WizardScreen(QWidget *parent = nullptr);

    void retranslate() override;
};
