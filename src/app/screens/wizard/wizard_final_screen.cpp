#include "screens/wizard/wizard_final_screen.h"

#include "l10n/app_localizations.h"
#include "screens/chat/anonymous_chat_screen.h"
#include "screens/wizard/wizard_age_gate_screen.h"
#include "screens/wizard/wizard_stages.h"
#include "services/wizard/wizard_age.h"
#include "services/wizard/wizard_api.h"
#include "services/wizard/wizard_stufe_preview.h"
#include "utils/app_timer.h"
#include "utils/clock.h"
#include "utils/coro/detach.h"
#include "utils/coro/pause_for.h"
#include "widgets/kit/animations.h"
#include "widgets/kit/brand_background.h"
#include "widgets/kit/brand_scroll_area.h"
#include "widgets/kit/kalvoro_header.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/route_closed.h"
#include "widgets/kit/snackbar.h"
#include "widgets/kit/still_shown.h"
#include "widgets/kit/theme.h"
#include "widgets/kit/underlined_link.h"
#include "widgets/wizard/wizard_bubble.h"
#include "widgets/wizard/wizard_chat_card.h"
#include "widgets/wizard/wizard_status_card.h"
#include "widgets/wizard/wizard_withdraw_dialog.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Keeps the widget's place while it waits for its entrance.
void finalScreenWaitForEntrance(QWidget *widget)
{
    QSizePolicy keep = widget->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(keep);
    widget->hide();
}

// Shows the widget after `delay` on an AppTimer and fades it in.
void finalScreenEnter(QWidget *widget, std::chrono::milliseconds delay,
                      std::chrono::milliseconds duration, bool slide = false)
{
    AppTimer::singleShot(delay, widget, [widget, duration, slide] {
        widget->show();
        Animations::fadeIn(widget, duration);
        if (slide)
            Animations::slideIn(widget, QPointF(0, 0.08), duration, 0ms, QEasingCurve::OutCubic);
    });
}

QLabel *finalScreenText(const QFont &font, const QColor &color)
{
    auto *label = new QLabel();
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

WizardFinalScreen::WizardFinalScreen(WizardFinalizeResult result, QWidget *parent)
    : Page(parent)
    , m_result(std::move(result))
{
    setObjectName(QStringLiteral("WizardFinalScreen"));
    buildPage();
    retranslate();
    redraw();
    kickOffStatusPolling();
    detach(loadUserData(), "WIZ");
}

WizardFinalScreen::~WizardFinalScreen() = default;

void WizardFinalScreen::buildPage()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_background = new BrandBackground();
    if (!isMinor())
        m_background->setColors(QColor(0x1B, 0x5E, 0x20), QColor(0x23, 0x6A, 0x28),
                                QColor(0x2E, 0x7D, 0x32));
    auto *page = new QVBoxLayout(m_background);
    page->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new BrandScrollArea();
    auto *sheet = new QWidget();
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(14);
    column->addWidget(new KalvoroHeader());

    m_badge = new QLabel();
    m_badge->setFixedSize(96, 96);
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setStyleSheet(
        QStringLiteral("QLabel { background: rgba(255,255,255,46); border-radius: 48px; }"));
    m_badge->setPixmap(MaterialIcons::pixmap(isMinor() ? QStringLiteral("hourglass_top")
                                                       : QStringLiteral("celebration"),
                                             Qt::white, 52, devicePixelRatioF()));
    column->addWidget(m_badge, 0, Qt::AlignHCenter);

    m_title = finalScreenText(Theme::font(22.0 / 14.0, QFont::Bold), Qt::white);
    m_title->setAlignment(Qt::AlignCenter);
    column->addWidget(m_title);

    m_numberCard = new QFrame();
    m_numberCard->setObjectName(QStringLiteral("WizardFinalNumberCard"));
    m_numberCard->setStyleSheet(
        QStringLiteral("#WizardFinalNumberCard { background: rgba(0,0,0,46); border: 1px solid "
                       "rgba(255,255,255,70); border-radius: 16px; }"));
    auto *numberRow = new QHBoxLayout(m_numberCard);
    numberRow->setContentsMargins(16, 14, 16, 14);
    numberRow->setSpacing(12);
    auto *numberIcon = new QLabel();
    numberIcon->setPixmap(
        MaterialIcons::pixmap(QStringLiteral("badge"), Qt::white, 32, devicePixelRatioF()));
    numberRow->addWidget(numberIcon, 0, Qt::AlignVCenter);
    auto *numberTexts = new QVBoxLayout();
    numberTexts->setSpacing(2);
    m_numberCaption = finalScreenText(Theme::font(12.0 / 14.0), Qt::white);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(28);
    mono.setBold(true);
    m_number = finalScreenText(mono, Qt::white);
    m_number->setText(m_result.mitgliedernummer);
    m_number->setTextInteractionFlags(Qt::TextSelectableByMouse);
    numberTexts->addWidget(m_numberCaption);
    numberTexts->addWidget(m_number);
    numberRow->addLayout(numberTexts, 1);
    column->addWidget(m_numberCard);

    if (isMinor()) {
        m_minorBox = finalScreenText(Theme::font(), Qt::white);
        m_minorBox->setObjectName(QStringLiteral("WizardFinalMinorBox"));
        m_minorBox->setStyleSheet(
            QStringLiteral("#WizardFinalMinorBox { background: rgba(0,0,0,46); border: 1px solid "
                           "rgba(255,255,255,70); border-radius: 16px; padding: 14px; }"));
        column->addWidget(m_minorBox);
    } else {
        m_statusCard = new WizardStatusCard();
        column->addWidget(m_statusCard);
        connect(m_statusCard, &WizardStatusCard::clicked, this,
                &WizardFinalScreen::showStufenSheet);
    }

    m_chatCard = new WizardChatCard();
    column->addWidget(m_chatCard);
    connect(m_chatCard, &WizardChatCard::clicked, this, [this] {
        if (Navigator *navigator = this->navigator())
            navigator->push(new AnonymousChatScreen());
    });

    if (!isMinor()) {
        for (int index = 0; index < 3; ++index) {
            auto *bubble = new WizardBubble(index == 0);
            m_bubbles.append(bubble);
            column->addWidget(bubble);
        }
    }

    m_withdrawLink = new UnderlinedLink();
    m_withdrawLink->setColor(Qt::white);
    column->addWidget(m_withdrawLink, 0, Qt::AlignHCenter);
    connect(m_withdrawLink, &UnderlinedLink::clicked, this, &WizardFinalScreen::confirmWithdraw);
    column->addStretch(1);

    for (QWidget *widget :
         std::initializer_list<QWidget *>{m_badge, m_title, m_numberCard, m_statusCard, m_minorBox,
                                          m_chatCard, m_withdrawLink}) {
        if (widget)
            finalScreenWaitForEntrance(widget);
    }
    for (WizardBubble *bubble : std::as_const(m_bubbles))
        finalScreenWaitForEntrance(bubble);

    scroll->setSheet(sheet);
    page->addWidget(scroll, 1);
    layout->addWidget(m_background);
}

void WizardFinalScreen::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    if (m_revealed)
        return;
    m_revealed = true;
    reveal();
}

void WizardFinalScreen::reveal()
{
    AppTimer::singleShot(0ms, m_badge, [badge = m_badge] {
        badge->show();
        Animations::scaleIn(badge, 0.5, 600ms);
        Animations::fadeIn(badge, 400ms);
    });
    finalScreenEnter(m_title, 300ms, 500ms);
    finalScreenEnter(m_numberCard, 500ms, 500ms);
    if (m_statusCard)
        finalScreenEnter(m_statusCard, 700ms, 500ms);
    if (m_minorBox)
        finalScreenEnter(m_minorBox, 700ms, 500ms);
    finalScreenEnter(m_chatCard, 900ms, 500ms);
    const std::chrono::milliseconds bubbleDelays[] = {1300ms, 1900ms, 2500ms};
    for (int index = 0; index < m_bubbles.size(); ++index)
        finalScreenEnter(m_bubbles.at(index), bubbleDelays[index], 500ms, true);
    finalScreenEnter(m_withdrawLink, 3000ms, 600ms);
}

bool WizardFinalScreen::isPolling() const
{
    return m_pollTimer && m_pollTimer->isActive();
}

WizardReviewSummary WizardFinalScreen::summary() const
{
    return WizardReviewSummary::of(m_stufen, m_isActive);
}

void WizardFinalScreen::redraw()
{
    if (m_statusCard)
        m_statusCard->setSummary(summary());
    m_withdrawLink->setEnabled(!m_withdrawing);
}

void WizardFinalScreen::retranslate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!texts)
        return;
    m_title->setText(isMinor() ? texts->wizardFinalMinorTitle() : texts->wizardFinalAdultTitle());
    m_numberCaption->setText(texts->wizardFinalMitgliedernummerLabel());
    // Screen readers read the number itself (the label's text), with its caption beside it.
    m_number->setAccessibleDescription(texts->wizardFinalMitgliedernummerLabel());
    if (m_minorBox)
        m_minorBox->setText(texts->wizardFinalMinorBody());
    if (m_bubbles.size() == 3) {
        m_bubbles.at(0)->setText(texts->wizardFinalAdultThank());
        m_bubbles.at(1)->setText(texts->wizardFinalAdultUsual());
        m_bubbles.at(2)->setText(texts->wizardFinalAdultExceptional());
    }
    m_withdrawLink->setLabel(texts->wizardFinalWithdrawLink());
    m_withdrawLink->setAccessibleName(texts->wizardFinalWithdrawLink());
    if (m_statusCard)
        m_statusCard->retranslate();
    m_chatCard->retranslate();
}

// The poll.

void WizardFinalScreen::kickOffStatusPolling()
{
    detach(checkStatus(), "WIZ");
    m_pollTimer = AppTimer::create(this);
    connect(m_pollTimer, &AppTimer::timeout, this, &WizardFinalScreen::pollTick);
    m_pollTimer->start(pollInterval);
}

void WizardFinalScreen::pollTick()
{
    if (!StillShown(this)) {
        stopPolling();
        return;
    }
    // A poll never overlaps itself.
    if (m_probesOut > 0)
        return;
    detach(checkStatus(), "WIZ");
}

void WizardFinalScreen::stopPolling()
{
    if (m_pollTimer)
        m_pollTimer->stop();
}

QCoro::Task<> WizardFinalScreen::checkStatus()
{
    QPointer<WizardFinalScreen> self(this);
    StillShown shown(this);
    const quint64 sequence = ++m_probesSent;
    ++m_probesOut;
    const std::optional<WizardStatusProbe> probe = co_await WizardApi::instance().checkUserStatus();
    if (!self)
        co_return;
    --m_probesOut;
    if (!shown || !probe)
        co_return;
    // An answer older than one already applied would undo newer news.
    if (sequence < m_probeApplied)
        co_return;
    m_probeApplied = sequence;
    m_stufen = probe->stufen;
    if (probe->isActive)
        m_isActive = true;
    redraw();
    if (m_isActive)
        stopPolling();
}

QCoro::Task<> WizardFinalScreen::loadUserData()
{
    StillShown shown(this);
    const std::optional<WizardState> state = co_await WizardApi::instance().getState();
    if (!shown)
        co_return;
    m_userData = state ? WizardData::fromState(*state) : WizardData();
    redraw();
}

// The review sheet.

WizardStufenSheet::View WizardFinalScreen::sheetView() const
{
    WizardStufenSheet::View view;
    view.stufen = m_stufen;
    view.userData = m_userData;
    view.expandedStufe = m_expandedStufe;
    view.correcting = m_correcting;
    view.mitgliedernummer = m_result.mitgliedernummer;
    return view;
}

void WizardFinalScreen::showStufenSheet()
{
    Navigator *navigator = this->navigator();
    // A sheet closed a moment ago may still wait for its deletion.
    if (isMinor() || !navigator || (m_sheet && !StillShown::isClosed(m_sheet)))
        return;
    auto *sheet = new WizardStufenSheet();
    sheet->setView(sheetView());
    connect(sheet, &WizardStufenSheet::rowToggled, this, &WizardFinalScreen::toggleStufe);
    connect(sheet, &WizardStufenSheet::correctRequested, this, &WizardFinalScreen::correctStufe);
    m_sheet = sheet;
    navigator->showDialog(sheet, BottomSheet::options());
}

void WizardFinalScreen::toggleStufe(int stufe)
{
    if (m_expandedStufe == stufe)
        m_expandedStufe.reset();
    else
        m_expandedStufe = stufe;
    if (m_sheet && !StillShown::isClosed(m_sheet))
        m_sheet->setView(sheetView());
}

// Withdrawal.

void WizardFinalScreen::confirmWithdraw()
{
    Navigator *navigator = this->navigator();
    if (m_withdrawing || !navigator)
        return;
    auto *dialog = new WizardWithdrawDialog();
    connect(dialog, &QDialog::finished, this, [this](int answer) {
        if (answer == QDialog::Accepted && StillShown(this))
            detach(withdraw(), "WIZ");
    });
    navigator->showDialog(dialog);
}

QCoro::Task<> WizardFinalScreen::withdraw()
{
    if (m_withdrawing)
        co_return;
    m_withdrawing = true;
    redraw();
    StillShown shown(this);
    const bool withdrawn = co_await WizardApi::instance().withdrawRequest();
    if (!shown)
        co_return;
    if (!withdrawn) {
        m_withdrawing = false;
        redraw();
        if (const AppLocalizations *texts = AppLocalizations::of(this))
            Snackbar::showError(this, texts->wizardErrSaveFailed());
        co_return;
    }
    stopPolling();
    // The server has withdrawn the application: the page leaves even when the key store kept
    // the id (the service logged it and removes it before the id is next used).
    const bool forgotten = co_await WizardApi::instance().resetLocal();
    Q_UNUSED(forgotten);
    if (!shown)
        co_return;
    m_canLeave = true;
    redraw();
    // One turn of the event loop, so the redraw lands before the page goes.
    co_await pauseFor(0ms);
    if (!shown)
        co_return;
    leaveHolder();
}

void WizardFinalScreen::leaveHolder()
{
    Navigator *navigator = this->navigator();
    if (!navigator)
        return;
    const QList<QWidget *> routes = navigator->routes();
    QWidget *holder = this;
    while (holder && !routes.contains(holder))
        holder = holder->parentWidget();
    if (holder && navigator->top() == holder)
        navigator->pop();
}

// Corrections.

void WizardFinalScreen::correctStufe(int stufe)
{
    if (m_correcting || isMinor())
        return;
    m_correcting = true;
    redraw();
    if (m_sheet && !StillShown::isClosed(m_sheet)) {
        m_sheet->setView(sheetView());
        m_sheet->reject();
    }
    detach(runCorrection(stufe), "WIZ");
}

QCoro::Task<> WizardFinalScreen::runCorrection(int stufe)
{
    QPointer<WizardFinalScreen> self(this);
    StillShown shown(this);
    const std::optional<WizardState> state = co_await WizardApi::instance().getState();
    if (shown) {
        // The notices come along, so a corrected stage 3 shows them rather than asking for a
        // new upload.
        const WizardData answers = state ? WizardData::fromState(*state) : WizardData();
        if (stufe == 1)
            co_await runStufe1Chain(answers);
        else
            co_await runStageCorrection(stufe, answers);
        if (shown) {
            co_await checkStatus();
            if (shown)
                co_await loadUserData();
        }
    }
    if (!self || !shown)
        co_return;
    m_correcting = false;
    redraw();
    Q_EMIT correctionFinished();
}

QCoro::Task<> WizardFinalScreen::runStageCorrection(int stufe, WizardData answers)
{
    StillShown shown(this);
    Page *page = makeStagePage(stufe, answers);
    if (!page)
        co_return;
    m_correctionSaved.reset();
    co_await openStage(page);
    if (!shown || stufe != 3 || !m_correctionSaved)
        co_return;
    const WizardStageAnswers saved = *m_correctionSaved;
    if (!WizardStufePreview::isBeitragsfrei(answers) || WizardStufePreview::isBeitragsfrei(saved))
        co_return;
    answers.merge(saved);
    if (Page *payment = makeStagePage(4, answers))
        co_await openStage(payment);
}

QCoro::Task<> WizardFinalScreen::openStage(Page *page)
{
    Navigator *navigator = this->navigator();
    if (!navigator) {
        delete page;
        co_return;
    }
    navigator->push(page);
    co_await RouteClosed::wait(page);
}

QCoro::Task<WizardFinalScreen::ChainEnd> WizardFinalScreen::runStufe1Chain(WizardData answers)
{
    StillShown shown(this);
    const int chainLength = int(WizardStages::personalChain().size());
    for (int index = 0; index < chainLength; ++index) {
        if (!shown)
            co_return ChainEnd::stopped;
        m_chainAdvanced = false;
        m_chainTooYoung = false;
        co_await openStage(makeChainPage(index, answers));
        if (!shown)
            co_return ChainEnd::stopped;
        if (m_chainTooYoung) {
            // Nothing was saved. The age gate shows over the status page until the applicant
            // goes back to it; the correction then checks the status again.
            auto holder = std::make_shared<QPointer<QWidget>>();
            auto *gate =
                new WizardAgeGateScreen(m_chainAge, [this, holder] { closeStagePage(*holder); });
            *holder = gate;
            co_await openStage(gate);
            co_return ChainEnd::tooYoung;
        }
        if (!m_chainAdvanced)
            co_return ChainEnd::stopped;
        if (index < chainLength - 1) {
            const std::optional<WizardState> state = co_await WizardApi::instance().getState();
            if (!shown)
                co_return ChainEnd::stopped;
            if (state)
                answers = WizardData::fromState(*state);
        }
    }
    co_return ChainEnd::finished;
}

Page *WizardFinalScreen::makeChainPage(int index, const WizardData &answers)
{
    // The page closes itself through a shared handle: it does not exist yet when its actions
    // are made.
    auto holder = std::make_shared<QPointer<QWidget>>();
    const WizardStagePage::Next advance = [this, holder](WizardStageAnswers) {
        m_chainAdvanced = true;
        closeStagePage(*holder);
    };
    // No back action: the chain only moves forward.
    const WizardStagePage::Back noBack;
    // The duplicate verdict is ignored: 1b was saved, and the application exists anyway.
    const WizardStages::AgeChecked ageChecked = [this, holder](WizardAgeCheckOutcome outcome) {
        if (outcome.status == WizardAgeStatus::tooYoung) {
            m_chainTooYoung = true;
            m_chainAge = std::clamp(wizardComputeAge(outcome.birthDate, Clock::today()), 0, 16);
        } else {
            m_chainAdvanced = true;
        }
        closeStagePage(*holder);
    };
    const QList<WizardStep> &chain = WizardStages::personalChain();
    Page *page = WizardStages::makePage(chain.at(std::clamp(index, 0, int(chain.size()) - 1)),
                                        {answers, false, advance, noBack, ageChecked});
    *holder = page;
    return page;
}

Page *WizardFinalScreen::makeStagePage(int stufe, const WizardData &answers)
{
    auto holder = std::make_shared<QPointer<QWidget>>();
    const WizardStagePage::Next close = [this, holder](WizardStageAnswers saved) {
        m_correctionSaved = std::move(saved);
        closeStagePage(*holder);
    };
    const WizardStagePage::Back back = [this, holder] { closeStagePage(*holder); };
    static const WizardStep correctable[] = {WizardStep::stufe2, WizardStep::stufe3,
                                             WizardStep::stufe4, WizardStep::stufe5};
    // The accepted documents cannot be corrected.
    if (stufe < 2 || stufe > 5)
        return nullptr;
    Page *page = WizardStages::makePage(
        correctable[stufe - 2],
        {answers, WizardStufePreview::isBeitragsfrei(answers), close, back, {}});
    *holder = page;
    return page;
}

void WizardFinalScreen::closeStagePage(QWidget *page)
{
    Navigator *navigator = this->navigator();
    if (page && navigator && navigator->top() == page)
        navigator->pop();
}
