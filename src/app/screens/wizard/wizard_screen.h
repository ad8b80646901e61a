#pragma once

#include "screens/wizard/wizard_age_check_outcome.h"
#include "services/wizard/wizard_age_status.h"
#include "services/wizard/wizard_data.h"
#include "services/wizard/wizard_duplicate_action.h"
#include "services/wizard/wizard_finalize_result.h"
#include "services/wizard/wizard_stage_answers.h"
#include "services/wizard/wizard_step.h"
#include "widgets/kit/page.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QVBoxLayout;
class ServiceFailure;

// The page of the membership application. It finds out where the applicant stands (the
// installation's under-16 block, the server's step, the saved answers), shows one page at a
// time inside itself (loading, a stage, the age gate, the duplicate notice, the status screen
// after submission, or the error page), moves forwards and backwards through the steps,
// re-reading the saved answers before every forward move, and submits the application after
// the last stage.
//
// A forward move belongs to its step: one whose step is no longer current when its re-read
// comes back is dropped. A forward move asked for while a re-read runs (a second "Weiter", or
// one on the page gone back to) waits for that re-read to end and is then taken, in place of
// the earlier move: it carries the newer answers. What a stage saved is laid
// over the known answers before the re-read, so a failed re-read never branches on stale
// answers. Back moves save and re-read nothing.
//
// Back requests go to the page shown inside: a stage runs its back action; the intro, the
// gates and the error page leave the wizard; the loading page ignores them.
class WizardScreen : public Page
{
    Q_OBJECT
public:
    enum class Phase { loading, active, ageGate, duplicateFound, finished, error };

    explicit WizardScreen(QWidget *parent = nullptr);

    bool mayPop() override;

    Phase phase() const { return m_phase; }
    WizardStep step() const { return m_step; }
    const WizardData &data() const { return m_data; }
    std::optional<WizardAgeStatus> ageStatus() const { return m_ageStatus; }
    int age() const { return m_age; }
    std::optional<QString> errorCode() const { return m_errorCode; }
    std::optional<WizardDuplicateAction> duplicateAction() const { return m_duplicateAction; }
    std::optional<WizardFinalizeResult> finalResult() const { return m_finalResult; }
    // The page shown inside now.
    Page *currentPage() const { return m_current; }

    // The step after `step`: 1b1 only for a minor, stage 4 skipped for a fee-exempt
    // applicant; nothing after stage 8 (submit).
    static std::optional<WizardStep>
    nextStep(WizardStep step, std::optional<WizardAgeStatus> ageStatus, bool beitragsfrei);
    // The step before `step`; nothing before stage 1a's intro (leave the wizard).
    static std::optional<WizardStep>
    prevStep(WizardStep step, std::optional<WizardAgeStatus> ageStatus, bool beitragsfrei);

Q_SIGNALS:
    // Another page is shown inside.
    void pageChanged();

private:
    void startBootstrap();
    QCoro::Task<> bootstrap();
    QCoro::Task<bool> blockedInstallation();
    // A local block check that failed lets the applicant in; it is logged.
    static void logBlockCheckFailure(const ServiceFailure &failure);
    QCoro::Task<> showSubmittedApplication();
    QCoro::Task<> goNext(WizardStep from, WizardStageAnswers saved);
    QCoro::Task<> afterAgeCheck(WizardAgeCheckOutcome outcome);
    QCoro::Task<> refreshData();
    QCoro::Task<> finalize();
    // While a re-read runs: keeps `move` to be taken once it ends, and answers true.
    bool holdForward(WizardStep from, std::function<void()> move);
    // Runs the move kept meanwhile when its step is still current; true when it did.
    bool takePendingForward();
    void goBack();
    void leave();

    void setPhase(Phase phase);
    void setStep(WizardStep step);
    void showCurrent();
    Page *activeScreen();
    void replacePage(Page *page);

    QVBoxLayout *m_layout = nullptr;
    QPointer<Page> m_current;
    Phase m_phase = Phase::loading;
    WizardStep m_step = WizardStep::intro;
    WizardData m_data;
    std::optional<WizardAgeStatus> m_ageStatus;
    int m_age = 0;
    std::optional<WizardFinalizeResult> m_finalResult;
    std::optional<QString> m_errorCode;
    std::optional<WizardDuplicateAction> m_duplicateAction;
    bool m_bootstrapping = false;
    bool m_moving = false;
    struct PendingForward
    {
        WizardStep step;
        std::function<void()> move;
    };
    std::optional<PendingForward> m_pendingForward;
};
