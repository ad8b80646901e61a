#pragma once

#include "services/wizard/wizard_data.h"
#include "services/wizard/wizard_stage_answers.h"
#include "services/wizard/wizard_step.h"
#include "widgets/kit/page.h"
#include "widgets/kit/snackbar.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class AppLocalizations;
class WizardStepShell;

// Base of the numbered stage pages of the membership application (1a to 8). It builds the
// step shell once and runs the submit pattern once for every stage:
//
//   1. while a save runs, nothing happens;
//   2. validateForm(): the form's validators (each failing field shows its message); stop on
//      failure;
//   3. checkBeforeSave(): the checks outside the form (a choice, a date); a failing one shows
//      its floating notice and stops;
//   4. busy on (the shell disables "Weiter" and the bottom back); readyToSave(): what the
//      stage still has under way (stage 3's uploads) ends first, and a stage that is not
//      ready after it stops here, busy off, with its own notice shown;
//   5. saveStage();
//   6. the page was closed meanwhile: stop, touch nothing;
//   7. busy off; on success advance() (the driver's next action with what was saved), on
//      failure the red wizardErrSaveFailed, with every input kept.
//
// A stage page derives from it, builds its fields once in its constructor, hands them to
// setStageContent() and ends its constructor with retranslate(). It calls refreshShell()
// whenever something canSubmit() reads has changed. The page works inside the wizard (the
// driver's back and next actions) and as a page of its own (the status screen's corrections,
// which may give no back action).
//
// Back requests (the shell's back controls, Escape, the navigator's maybePop) run the back
// action and never leave by themselves; a page without a back action ignores them.
class WizardStagePage : public Page
{
    Q_OBJECT
public:
    // The forward action; it is told the answers the stage saved.
    using Next = std::function<void(WizardStageAnswers saved)>;
    using Back = std::function<void()>;

    // A floating notice of a failed check: red for errors, amber for limits and missing items.
    struct Notice
    {
        QString text;
        Snackbar::Kind kind = Snackbar::Kind::Error;
    };

    WizardStagePage(WizardStep step, WizardData data, Next onNext, Back onBack,
                    QWidget *parent = nullptr);

    WizardStep step() const { return m_step; }
    // The saved answers the page was opened with.
    const WizardData &data() const { return m_data; }
    bool isBusy() const { return m_busy; }
    bool hasBack() const { return static_cast<bool>(m_onBack); }
    WizardStepShell *shell() const { return m_shell; }
    // What the last successful save sent.
    const WizardStageAnswers &saved() const { return m_saved; }
    // The forward action the page was given.
    const Next &onNext() const { return m_onNext; }

    // The next button: the submit pattern (started, not awaited).
    void submit();
    // The back action, when there is one.
    void goBack();

    bool mayPop() override;
    void retranslate() override;

protected:
    // The stage's title ("Identität"); the shell's title line is wizardStepLabel with the
    // stage number of step(), 8 and this title.
    virtual QString stageTitle(const AppLocalizations &texts) const = 0;
    // The assistant's sentence for the stage.
    virtual QString stagePrompt(const AppLocalizations &texts) const = 0;
    // Whether "Weiter" is offered now (the document stages withhold it until ticked).
    virtual bool canSubmit() const { return true; }
    virtual bool validateForm() { return true; }
    virtual std::optional<Notice> checkBeforeSave() { return std::nullopt; }
    // Waits for what the stage has under way before it saves; false stops the save quietly
    // (the stage has shown why). By default ready at once.
    virtual QCoro::Task<bool> readyToSave();
    // The answers the stage saves, their keys in order.
    virtual WizardStageAnswers stageData() const = 0;
    // Saves the stage: by default stageData() under step(), remembered as saved() on
    // success. A stage with more to do (1b's age check) replaces it; it re-checks that the
    // page is still shown after each wait and gives false to stop.
    virtual QCoro::Task<bool> saveStage();
    // After a successful save: the forward action with saved().
    virtual void advance();
    // The stage's own texts, called from retranslate() (fields, labels, notices).
    virtual void retranslateStage(const AppLocalizations &texts) { Q_UNUSED(texts); }

    void setStageContent(QWidget *content);
    // Hands the shell the page's current state.
    void refreshShell();
    void showNotice(const Notice &notice);
    void setSaved(WizardStageAnswers saved) { m_saved = std::move(saved); }

private:
    QCoro::Task<> runSubmit();
    void openChat();

    WizardStep m_step;
    WizardData m_data;
    Next m_onNext;
    Back m_onBack;
    WizardStepShell *m_shell = nullptr;
    WizardStageAnswers m_saved;
    bool m_busy = false;
};
