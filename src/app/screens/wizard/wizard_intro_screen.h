#pragma once

#include "widgets/kit/page.h"

#include <QCoroTask>
#include <QList>

#include <functional>

class WizardBubble;
class WizardNextButton;

// The first page of a new application: the assistant tells in six bubbles who the association
// is, and its start button records that the intro was seen ("intro_done", whatever the save
// answers) and moves on to stage 1a. A stand-in for the animated page: the bubbles stand
// without their timed entrance. No back control; a back request leaves the wizard.
class WizardIntroScreen : public Page
{
    Q_OBJECT
public:
    explicit WizardIntroScreen(std::function<void()> onNext, QWidget *parent = nullptr);

    bool mayPop() override { return true; }
    void retranslate() override;

    bool isBusy() const { return m_busy; }
    WizardNextButton *startButton() const { return m_start; }
    // Presses the start button.
    void start();

private:
    QCoro::Task<> runStart();

    std::function<void()> m_onNext;
    QList<WizardBubble *> m_bubbles;
    WizardNextButton *m_start = nullptr;
    bool m_busy = false;
};
