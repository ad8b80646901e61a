#pragma once

#include "widgets/kit/page.h"

#include <QCoroTask>
#include <QList>

#include <chrono>

#include <functional>

class QToolButton;
class WizardBubble;
class WizardNextButton;

// The first page of a new application: the assistant tells in six bubbles, one after another,
// who the association is; the start button comes last and records that the intro was seen
// ("intro_done", whatever the save answers) and moves on to stage 1a. The timeline starts when
// the page is first shown and runs on AppTimer. A back arrow (and any back request) leaves the
// wizard.
class WizardIntroScreen : public Page
{
    Q_OBJECT
public:
    explicit WizardIntroScreen(std::function<void()> onNext, QWidget *parent = nullptr);

    bool mayPop() override { return true; }
    void retranslate() override;

    bool isBusy() const { return m_busy; }
    WizardNextButton *startButton() const { return m_start; }
    QToolButton *backButton() const { return m_back; }
    const QList<WizardBubble *> &bubbles() const { return m_bubbles; }
    // Presses the start button.
    void start();

    // When each bubble and the start button enter, counted from the first showing.
    static QList<std::chrono::milliseconds> bubbleDelays();
    static constexpr std::chrono::milliseconds startButtonDelay{24000};

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> runStart();
    void startTimeline();
    void leave();

    std::function<void()> m_onNext;
    QList<WizardBubble *> m_bubbles;
    WizardNextButton *m_start = nullptr;
    QToolButton *m_back = nullptr;
    bool m_busy = false;
    bool m_timelineStarted = false;
};
