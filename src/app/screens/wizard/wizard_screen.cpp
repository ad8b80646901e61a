#include "screens/wizard/wizard_screen.h"

#include "screens/wizard/wizard_age_gate_screen.h"
#include "screens/wizard/wizard_document_accept_screen.h"
#include "screens/wizard/wizard_document_info.h"
#include "screens/wizard/wizard_duplicate_screen.h"
#include "screens/wizard/wizard_error_page.h"
#include "screens/wizard/wizard_final_screen.h"
#include "screens/wizard/wizard_intro_screen.h"
#include "screens/wizard/wizard_loading_page.h"
#include "screens/wizard/wizard_stages.h"
#include "services/core/logger_service.h"
#include "services/wizard/wizard_age.h"
#include "services/wizard/wizard_api.h"
#include "utils/clock.h"
#include "utils/coro/detach.h"
#include "widgets/kit/brand_background.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/still_shown.h"

#include <QApplication>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

const QString wizardScreenTag = QStringLiteral("WIZ");

} // namespace

WizardScreen::WizardScreen(QWidget *parent)
    : Page(parent)
{
    setObjectName(QStringLiteral("WizardScreen"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    replacePage(new WizardLoadingPage());
    startBootstrap();
}

bool WizardScreen::mayPop()
{
    return m_current ? m_current->mayPop() : false;
}

std::optional<WizardStep>
WizardScreen::nextStep(WizardStep step, std::optional<WizardAgeStatus> ageStatus, bool beitragsfrei)
{
    switch (step) {
    case WizardStep::intro:
    case WizardStep::introDone:
        return WizardStep::stufe1a;
    case WizardStep::stufe1a:
        return WizardStep::stufe1b;
    case WizardStep::stufe1b:
        return ageStatus == WizardAgeStatus::minor ? WizardStep::stufe1b1 : WizardStep::stufe1c;
    case WizardStep::stufe1b1:
        return WizardStep::stufe1c;
    case WizardStep::stufe1c:
        return WizardStep::stufe1d;
    case WizardStep::stufe1d:
        return WizardStep::stufe1e;
    case WizardStep::stufe1e:
        return WizardStep::stufe1f;
    case WizardStep::stufe1f:
        return WizardStep::stufe2;
    case WizardStep::stufe2:
        return WizardStep::stufe3;
    case WizardStep::stufe3:
    case WizardStep::stufe3Upload:
        return beitragsfrei ? WizardStep::stufe5 : WizardStep::stufe4;
    case WizardStep::stufe4:
        return WizardStep::stufe5;
    case WizardStep::stufe5:
        return WizardStep::stufe6;
    case WizardStep::stufe6:
        return WizardStep::stufe7;
    case WizardStep::stufe7:
        return WizardStep::stufe8;
    case WizardStep::stufe8:
    case WizardStep::done:
        break;
    }
    return std::nullopt;
}

std::optional<WizardStep>
WizardScreen::prevStep(WizardStep step, std::optional<WizardAgeStatus> ageStatus, bool beitragsfrei)
{
    switch (step) {
    case WizardStep::intro:
    case WizardStep::introDone:
    case WizardStep::done:
        break;
    case WizardStep::stufe1a:
        return WizardStep::intro;
    case WizardStep::stufe1b:
        return WizardStep::stufe1a;
    case WizardStep::stufe1b1:
        return WizardStep::stufe1b;
    case WizardStep::stufe1c:
        return ageStatus == WizardAgeStatus::minor ? WizardStep::stufe1b1 : WizardStep::stufe1b;
    case WizardStep::stufe1d:
        return WizardStep::stufe1c;
    case WizardStep::stufe1e:
        return WizardStep::stufe1d;
    case WizardStep::stufe1f:
        return WizardStep::stufe1e;
    case WizardStep::stufe2:
        return WizardStep::stufe1f;
    case WizardStep::stufe3:
    case WizardStep::stufe3Upload:
        return WizardStep::stufe2;
    case WizardStep::stufe4:
        return WizardStep::stufe3;
    case WizardStep::stufe5:
        return beitragsfrei ? WizardStep::stufe3 : WizardStep::stufe4;
    case WizardStep::stufe6:
        return WizardStep::stufe5;
    case WizardStep::stufe7:
        return WizardStep::stufe6;
    case WizardStep::stufe8:
        return WizardStep::stufe7;
    }
    return std::nullopt;
}

void WizardScreen::startBootstrap()
{
    // The error page's retry may be pressed again while a bootstrap runs.
    if (m_bootstrapping)
        return;
    detach(bootstrap(), "WIZ");
}

QCoro::Task<bool> WizardScreen::blockedInstallation()
{
    StillShown shown(this);
    WizardApi &api = WizardApi::instance();
    const ServiceAnswer<bool> blocked = co_await api.isDeviceBlocked();
    if (!blocked) {
        logBlockCheckFailure(blocked.failure());
        co_return false;
    }
    if (!*blocked)
        co_return false;
    const ServiceAnswer<std::optional<QDateTime>> until = co_await api.deviceBlockedUntil();
    if (!until) {
        logBlockCheckFailure(until.failure());
        co_return false;
    }
    if (shown && *until) {
        // The block ends on the 16th birthday: the age follows in exact years.
        const QDate birthDate = (*until)->date().addYears(-16);
        m_age = std::clamp(wizardComputeAge(birthDate, Clock::today()), 0, 16);
    }
    co_return true;
}

void WizardScreen::logBlockCheckFailure(const ServiceFailure &failure)
{
    // The server checks the age again at stage 1b.
    LoggerService::instance().warning(QStringLiteral("wizard.blockCheck: ") + failure.text(),
                                      wizardScreenTag);
}

QCoro::Task<> WizardScreen::bootstrap()
{
    StillShown shown(this);
    m_bootstrapping = true;
    WizardApi &api = WizardApi::instance();
    const bool blocked = co_await blockedInstallation();
    if (!shown)
        co_return;
    if (blocked) {
        m_bootstrapping = false;
        setPhase(Phase::ageGate);
        co_return;
    }
    const std::optional<WizardStartResult> started = co_await api.start();
    if (!shown)
        co_return;
    if (!started) {
        m_bootstrapping = false;
        setPhase(Phase::error);
        co_return;
    }
    if (started->step == WizardStep::done) {
        // Already submitted: its status, never a second submission.
        co_await showSubmittedApplication();
        if (shown)
            m_bootstrapping = false;
        co_return;
    }
    const std::optional<WizardState> state = co_await api.getState();
    if (!shown)
        co_return;
    m_bootstrapping = false;
    WizardData data = state ? WizardData::fromState(*state) : WizardData();
    std::optional<WizardAgeStatus> ageStatus;
    int age = 0;
    if (const std::optional<QDate> birthDate = data.date("geburtsdatum")) {
        const int years = wizardComputeAge(*birthDate, Clock::today());
        if (years >= 18) {
            ageStatus = WizardAgeStatus::ok;
        } else if (years >= 16) {
            ageStatus = WizardAgeStatus::minor;
        } else {
            ageStatus = WizardAgeStatus::tooYoung;
            age = years;
        }
    }
    m_data = std::move(data);
    m_ageStatus = ageStatus;
    m_age = age;
    m_step = started->step == WizardStep::introDone ? WizardStep::stufe1a : started->step;
    setPhase(ageStatus == WizardAgeStatus::tooYoung ? Phase::ageGate : Phase::active);
}

QCoro::Task<> WizardScreen::showSubmittedApplication()
{
    StillShown shown(this);
    const std::optional<WizardStatusProbe> probe = co_await WizardApi::instance().checkUserStatus();
    if (!shown)
        co_return;
    if (!probe) {
        setPhase(Phase::error);
        co_return;
    }
    m_finalResult = WizardFinalizeResult{probe->mitgliedernummer.value_or(QString()),
                                         probe->isMinor, QString()};
    setPhase(Phase::finished);
}

QCoro::Task<> WizardScreen::refreshData()
{
    StillShown shown(this);
    const std::optional<WizardState> state = co_await WizardApi::instance().getState();
    if (!shown || !state)
        co_return;
    m_data = WizardData::fromState(*state);
}

bool WizardScreen::holdForward(WizardStep from, std::function<void()> move)
{
    if (!m_moving)
        return false;
    // Taken once the re-read under way has ended; a later press replaces an earlier one.
    m_pendingForward = PendingForward{from, std::move(move)};
    return true;
}

bool WizardScreen::takePendingForward()
{
    std::optional<PendingForward> pending = std::exchange(m_pendingForward, std::nullopt);
    if (!pending || m_phase != Phase::active || m_step != pending->step)
        return false;
    pending->move();
    return true;
}

QCoro::Task<> WizardScreen::goNext(WizardStep from, WizardStageAnswers saved)
{
    if (m_phase != Phase::active || m_step != from)
        co_return;
    if (holdForward(from, [this, from, saved] { detach(goNext(from, saved), "WIZ"); }))
        co_return;
    StillShown shown(this);
    m_moving = true;
    m_data.merge(saved);
    co_await refreshData();
    if (!shown)
        co_return;
    m_moving = false;
    // A press that came during the re-read holds the newer answers: it moves instead.
    if (takePendingForward())
        co_return;
    if (m_phase != Phase::active || m_step != from)
        co_return; // gone back meanwhile
    const std::optional<WizardStep> next = nextStep(from, m_ageStatus, m_data.isBeitragsfrei());
    if (!next) {
        co_await finalize();
        co_return;
    }
    setStep(*next);
}

QCoro::Task<> WizardScreen::afterAgeCheck(WizardAgeCheckOutcome outcome)
{
    const WizardStep from = WizardStep::stufe1b;
    if (m_phase != Phase::active || m_step != from)
        co_return;
    if (holdForward(from, [this, outcome] { detach(afterAgeCheck(outcome), "WIZ"); }))
        co_return;
    StillShown shown(this);
    m_moving = true;
    m_data.merge(outcome.saved);
    co_await refreshData();
    if (!shown)
        co_return;
    m_moving = false;
    if (takePendingForward())
        co_return;
    if (m_phase != Phase::active || m_step != from)
        co_return;
    // The server keeps the checked date even when nothing was saved; without it, the date the
    // stage checked.
    const QDate birthDate = m_data.date("geburtsdatum").value_or(outcome.birthDate);
    if (birthDate.isValid())
        m_age = std::clamp(wizardComputeAge(birthDate, Clock::today()), 0, 16);
    m_ageStatus = outcome.status;
    if (outcome.status == WizardAgeStatus::tooYoung) {
        setPhase(Phase::ageGate);
    } else if (outcome.duplicateAction) {
        m_duplicateAction = outcome.duplicateAction;
        setPhase(Phase::duplicateFound);
    } else {
        setStep(*nextStep(from, m_ageStatus, m_data.isBeitragsfrei()));
    }
}

QCoro::Task<> WizardScreen::finalize()
{
    StillShown shown(this);
    if (!shown)
        co_return;
    setPhase(Phase::loading);
    const WizardFinalizeOutcome outcome = co_await WizardApi::instance().finalize();
    if (!shown)
        co_return;
    if (outcome.result) {
        m_finalResult = outcome.result;
        setPhase(Phase::finished);
    } else {
        m_errorCode = outcome.code;
        setPhase(Phase::error);
    }
}

void WizardScreen::goBack()
{
    if (m_phase != Phase::active)
        return;
    const std::optional<WizardStep> previous =
        prevStep(m_step, m_ageStatus, m_data.isBeitragsfrei());
    if (!previous) {
        leave();
        return;
    }
    setStep(*previous);
}

void WizardScreen::leave()
{
    Navigator *navigator = this->navigator();
    if (navigator && navigator->top() == this)
        navigator->pop();
}

void WizardScreen::setPhase(Phase phase)
{
    m_phase = phase;
    showCurrent();
}

void WizardScreen::setStep(WizardStep step)
{
    m_step = step;
    m_phase = Phase::active;
    showCurrent();
}

void WizardScreen::showCurrent()
{
    switch (m_phase) {
    case Phase::loading:
        replacePage(new WizardLoadingPage());
        break;
    case Phase::active:
        replacePage(activeScreen());
        break;
    case Phase::ageGate:
        replacePage(new WizardAgeGateScreen(m_age, [this] { leave(); }));
        break;
    case Phase::duplicateFound:
        replacePage(new WizardDuplicateScreen(
            m_duplicateAction.value_or(WizardDuplicateAction::callUs), [this] { leave(); }));
        break;
    case Phase::finished:
        replacePage(new WizardFinalScreen(m_finalResult.value_or(WizardFinalizeResult())));
        break;
    case Phase::error: {
        auto *page = new WizardErrorPage(m_errorCode);
        connect(page, &WizardErrorPage::retryRequested, this, &WizardScreen::startBootstrap);
        connect(page, &WizardErrorPage::leaveRequested, this, &WizardScreen::leave);
        replacePage(page);
        break;
    }
    }
}

Page *WizardScreen::activeScreen()
{
    const WizardStep step = m_step;
    const WizardStagePage::Next next = [this, step](WizardStageAnswers saved) {
        detach(goNext(step, std::move(saved)), "WIZ");
    };
    const WizardStagePage::Back back = [this] { goBack(); };
    const WizardStages::AgeChecked ageChecked = [this](WizardAgeCheckOutcome outcome) {
        detach(afterAgeCheck(std::move(outcome)), "WIZ");
    };
    // The form stages (1a to 5) come from the one table of stages.
    if (Page *stage =
            WizardStages::makePage(step, {m_data, m_data.isBeitragsfrei(), next, back, ageChecked}))
        return stage;
    if (step == WizardStep::intro || step == WizardStep::introDone)
        return new WizardIntroScreen(
            [this, step] { detach(goNext(step, WizardStageAnswers()), "WIZ"); });
    if (const std::optional<WizardDocumentInfo> document = WizardDocumentInfo::forStep(step)) {
        // A fresh page for each document, so one stage's tick never carries over.
        const bool accepted = m_data.isAccepted(document->dataField);
        return new WizardDocumentAcceptScreen(*document, accepted, m_data, next, back);
    }
    // An application the server counts as done shows its status instead (see bootstrap).
    auto *empty = new Page();
    auto *layout = new QVBoxLayout(empty);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new BrandBackground());
    return empty;
}

void WizardScreen::replacePage(Page *page)
{
    if (m_current) {
        // Its pending steps find it closed and change nothing.
        StillShown::markClosed(m_current);
        m_current->hide();
        m_current->deleteLater();
    }
    m_current = page;
    m_layout->addWidget(page);
    page->show();
    if (isVisible() && !page->isAncestorOf(QApplication::focusWidget()))
        page->setFocus(Qt::OtherFocusReason);
    Q_EMIT pageChanged();
}
