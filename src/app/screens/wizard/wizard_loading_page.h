#pragma once

#include "widgets/kit/page.h"

class ProgressRing;

// The wizard's loading page: a spinner on the wizard's background, no controls. Back requests
// are ignored while it shows.
class WizardLoadingPage : public Page
{
    Q_OBJECT
public:
    explicit WizardLoadingPage(QWidget *parent = nullptr);

    bool mayPop() override { return false; }
    void retranslate() override;

    ProgressRing *spinner() const { return m_spinner; }

private:
    ProgressRing *m_spinner = nullptr;
};
