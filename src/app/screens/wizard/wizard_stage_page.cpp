#include "screens/wizard/wizard_stage_page.h"

#include "l10n/app_localizations.h"
#include "screens/chat/anonymous_chat_screen.h"
#include "services/wizard/wizard_api.h"
#include "utils/coro/detach.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/still_shown.h"
#include "widgets/wizard/wizard_step_shell.h"

#include <QVBoxLayout>

namespace {
// Every caller passes the same count: the application has eight stages.
constexpr int wizardStageCount = 8;
} // namespace

WizardStagePage::WizardStagePage(WizardStep step, WizardData data, Next onNext, Back onBack,
                                 QWidget *parent)
    : Page(parent)
    , m_step(step)
    , m_data(std::move(data))
    , m_onNext(std::move(onNext))
    , m_onBack(std::move(onBack))
{
    setObjectName(QStringLiteral("WizardStagePage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_shell = new WizardStepShell();
    layout->addWidget(m_shell);
    connect(m_shell, &WizardStepShell::backRequested, this, &WizardStagePage::goBack);
    connect(m_shell, &WizardStepShell::nextRequested, this, &WizardStagePage::submit);
    connect(m_shell, &WizardStepShell::chatRequested, this, &WizardStagePage::openChat);
}

void WizardStagePage::setStageContent(QWidget *content)
{
    m_shell->setContent(content);
}

void WizardStagePage::refreshShell()
{
    WizardStepShell::State state;
    if (const AppLocalizations *texts = AppLocalizations::of(this)) {
        state.title =
            texts->wizardStepLabel(wizardStageNumber(m_step), wizardStageCount, stageTitle(*texts));
        state.prompt = stagePrompt(*texts);
    }
    state.hasBack = hasBack();
    state.hasNext = canSubmit();
    state.busy = m_busy;
    m_shell->apply(state);
}

void WizardStagePage::retranslate()
{
    if (const AppLocalizations *texts = AppLocalizations::of(this))
        retranslateStage(*texts);
    refreshShell();
}

bool WizardStagePage::mayPop()
{
    goBack();
    return false;
}

void WizardStagePage::goBack()
{
    // Saves nothing; the driver may replace this page at once.
    if (m_onBack)
        m_onBack();
}

void WizardStagePage::submit()
{
    if (m_busy || !canSubmit())
        return;
    detach(runSubmit(), "WIZ");
}

void WizardStagePage::showNotice(const Notice &notice)
{
    if (Snackbar *snackbar = Snackbar::of(this))
        snackbar->showMessage(notice.text, notice.kind);
}

QCoro::Task<bool> WizardStagePage::readyToSave()
{
    co_return true;
}

QCoro::Task<bool> WizardStagePage::saveStage()
{
    const WizardStageAnswers data = stageData();
    const bool ok = co_await WizardApi::instance().saveStep(m_step, data);
    if (ok)
        m_saved = data;
    co_return ok;
}

void WizardStagePage::advance()
{
    if (m_onNext)
        m_onNext(m_saved);
}

QCoro::Task<> WizardStagePage::runSubmit()
{
    if (m_busy)
        co_return;
    if (!validateForm())
        co_return;
    if (const std::optional<Notice> notice = checkBeforeSave()) {
        showNotice(*notice);
        co_return;
    }
    StillShown shown(this);
    m_busy = true;
    refreshShell();
    const bool ready = co_await readyToSave();
    if (!shown)
        co_return;
    if (!ready) {
        m_busy = false;
        refreshShell();
        co_return;
    }
    const bool saved = co_await saveStage();
    if (!shown)
        co_return;
    m_busy = false;
    refreshShell();
    if (saved) {
        advance();
        co_return;
    }
    if (const AppLocalizations *texts = AppLocalizations::of(this))
        showNotice({texts->wizardErrSaveFailed(), Snackbar::Kind::Error});
}

void WizardStagePage::openChat()
{
    // The stage stays underneath with what was typed; closing the chat shows it again.
    if (Navigator *navigator = this->navigator())
        navigator->push(new AnonymousChatScreen());
}
