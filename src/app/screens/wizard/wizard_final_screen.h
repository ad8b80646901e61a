#pragma once

#include "services/wizard/wizard_data.h"
#include "services/wizard/wizard_finalize_result.h"
#include "services/wizard/wizard_review_summary.h"
#include "services/wizard/wizard_stage_answers.h"
#include "services/wizard/wizard_stufe_status.h"
#include "widgets/kit/page.h"
#include "widgets/wizard/wizard_stufen_sheet.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>

#include <chrono>
#include <optional>

class AppTimer;
class BrandBackground;
class QLabel;
class QFrame;
class UnderlinedLink;
class WizardBubble;
class WizardChatCard;
class WizardStatusCard;

// The page of a submitted application: the reserved member number, what happens next and,
// for adults, the board's review of the eight stages as it happens (a status card that opens
// the review sheet, from which rejected stages 1 to 5 are corrected on the wizard's own pages).
// From here the applicant opens the anonymous chat or withdraws the application.
//
// The status is probed at once and every 30 s, also for minors, until the account is active
// or the page closes. A tick is skipped while a probe is out; an answer to a probe older than
// the last one applied is dropped, so a late tick never undoes the re-check after a
// correction. Back requests are refused until a withdrawal has succeeded; then the page that
// holds the screen (the wizard page, or the screen itself) closes.
class WizardFinalScreen : public Page
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds pollInterval{30000};

    explicit WizardFinalScreen(WizardFinalizeResult result, QWidget *parent = nullptr);
    ~WizardFinalScreen() override;

    const WizardFinalizeResult &result() const { return m_result; }

    bool mayPop() override { return m_canLeave; }
    void retranslate() override;

    bool isMinor() const { return m_result.isMinor; }
    bool isActive() const { return m_isActive; }
    bool canLeave() const { return m_canLeave; }
    bool isWithdrawing() const { return m_withdrawing; }
    bool isCorrecting() const { return m_correcting; }
    bool isPolling() const;
    const QList<WizardStufeStatus> &stufen() const { return m_stufen; }
    // The saved answers, as last loaded.
    const WizardData &userData() const { return m_userData; }
    std::optional<int> expandedStufe() const { return m_expandedStufe; }
    WizardReviewSummary summary() const;

    // Nothing in the minor variant.
    WizardStatusCard *statusCard() const { return m_statusCard; }
    WizardChatCard *chatCard() const { return m_chatCard; }
    UnderlinedLink *withdrawLink() const { return m_withdrawLink; }
    QLabel *numberLabel() const { return m_number; }
    QLabel *titleLabel() const { return m_title; }
    // The review sheet while it is open.
    WizardStufenSheet *stufenSheet() const { return m_sheet; }

    // Opens the review sheet (adults only).
    void showStufenSheet();
    // Asks before withdrawing; only a yes withdraws.
    void confirmWithdraw();
    // Starts the correction of a rejected stage; ignored while one runs.
    void correctStufe(int stufe);
    // Opens the row of `stufe` in the sheet, or closes it when it is the open one.
    void toggleStufe(int stufe);

Q_SIGNALS:
    // A correction has ended (the status re-checked and the answers reloaded).
    void correctionFinished();

protected:
    void showEvent(QShowEvent *event) override;

private:
    enum class ChainEnd { finished, tooYoung, stopped };

    void buildPage();
    void reveal();
    void kickOffStatusPolling();
    void pollTick();
    void stopPolling();
    void redraw();
    WizardStufenSheet::View sheetView() const;
    QCoro::Task<> checkStatus();
    QCoro::Task<> loadUserData();
    QCoro::Task<> withdraw();
    QCoro::Task<> runCorrection(int stufe);
    // Opens the page of a stage 2 to 5 and, when stage 3 turned a fee-exempt application into
    // a fee-paying one, stage 4's page after it: the application needs a payment method now.
    QCoro::Task<> runStageCorrection(int stufe, WizardData answers);
    // Opens a stage page over the screen and waits until it has closed.
    QCoro::Task<> openStage(Page *page);
    QCoro::Task<ChainEnd> runStufe1Chain(WizardData answers);
    // The stage-1 page of `index` (0 = 1a … 5 = 1f), with no back action.
    Page *makeChainPage(int index, const WizardData &answers);
    // The page of stage 2 to 5 whose forward and back actions close it; nothing otherwise.
    Page *makeStagePage(int stufe, const WizardData &answers);
    // Closes `page` when it is the top route.
    void closeStagePage(QWidget *page);
    // Leaves the page that holds the screen.
    void leaveHolder();

    WizardFinalizeResult m_result;

    bool m_isActive = false;
    bool m_canLeave = false;
    bool m_withdrawing = false;
    bool m_correcting = false;
    QList<WizardStufeStatus> m_stufen;
    WizardData m_userData;
    std::optional<int> m_expandedStufe;
    AppTimer *m_pollTimer = nullptr;

    // Probes sent, probes still out, and the newest whose answer was applied.
    quint64 m_probesSent = 0;
    int m_probesOut = 0;
    quint64 m_probeApplied = 0;
    // Set by a chain page's forward action: the chain goes on.
    bool m_chainAdvanced = false;
    bool m_chainTooYoung = false;
    int m_chainAge = 0;
    // What the stage page of a correction saved, once it saved.
    std::optional<WizardStageAnswers> m_correctionSaved;
    bool m_revealed = false;

    BrandBackground *m_background = nullptr;
    QLabel *m_badge = nullptr;
    QLabel *m_title = nullptr;
    QFrame *m_numberCard = nullptr;
    QLabel *m_numberCaption = nullptr;
    QLabel *m_number = nullptr;
    WizardStatusCard *m_statusCard = nullptr;
    QLabel *m_minorBox = nullptr;
    WizardChatCard *m_chatCard = nullptr;
    QList<WizardBubble *> m_bubbles;
    UnderlinedLink *m_withdrawLink = nullptr;
    QPointer<WizardStufenSheet> m_sheet;
};
