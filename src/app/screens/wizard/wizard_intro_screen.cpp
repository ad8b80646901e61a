#include "screens/wizard/wizard_intro_screen.h"

#include "l10n/app_localizations.h"
#include "services/wizard/wizard_api.h"
#include "utils/app_timer.h"
#include "utils/coro/detach.h"
#include "widgets/kit/animations.h"
#include "widgets/kit/brand_background.h"
#include "widgets/kit/brand_scroll_area.h"
#include "widgets/kit/kalvoro_header.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/still_shown.h"
#include "widgets/wizard/wizard_bubble.h"
#include "widgets/wizard/wizard_next_button.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

using namespace std::chrono_literals;

WizardIntroScreen::WizardIntroScreen(std::function<void()> onNext, QWidget *parent)
    : Page(parent)
    , m_onNext(std::move(onNext))
{
    setObjectName(QStringLiteral("WizardIntroScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *background = new BrandBackground();
    auto *page = new QVBoxLayout(background);
    page->setContentsMargins(0, 0, 0, 16);
    page->setSpacing(8);
    // The desktop has no system back gesture: the arrow leaves the wizard.
    auto *top = new QHBoxLayout();
    top->setContentsMargins(8, 8, 8, 0);
    m_back = MaterialIcons::backButton(Qt::white);
    top->addWidget(m_back);
    top->addStretch(1);
    page->addLayout(top);
    page->addWidget(new KalvoroHeader());
    auto *scroll = new BrandScrollArea();
    auto *sheet = new QWidget();
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(12);
    for (int i = 0; i < 6; ++i) {
        auto *bubble = new WizardBubble(true);
        // Each bubble enters at its time.
        bubble->hide();
        column->addWidget(bubble);
        m_bubbles.append(bubble);
    }
    column->addStretch(1);
    scroll->setSheet(sheet);
    page->addWidget(scroll, 1);
    m_start = new WizardNextButton();
    // Its place is kept while it waits, so the column does not jump when it enters.
    QSizePolicy keep = m_start->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_start->setSizePolicy(keep);
    m_start->hide();
    auto *bottom = new QVBoxLayout();
    bottom->setContentsMargins(16, 0, 16, 0);
    bottom->addWidget(m_start);
    page->addLayout(bottom);
    layout->addWidget(background);
    connect(m_start, &WizardNextButton::clicked, this, &WizardIntroScreen::start);
    connect(m_back, &QToolButton::clicked, this, &WizardIntroScreen::leave);
    retranslate();
}

void WizardIntroScreen::retranslate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!texts)
        return;
    const QString lines[] = {texts->wizardIntroBubble1(), texts->wizardIntroBubble2(),
                             texts->wizardIntroBubble3(), texts->wizardIntroBubble4(),
                             texts->wizardIntroBubble5(), texts->wizardIntroBubble6()};
    for (int i = 0; i < m_bubbles.size(); ++i)
        m_bubbles.at(i)->setText(lines[i]);
    MaterialIcons::setToolTip(m_back, texts->wizardBack());
    m_start->setText(texts->wizardIntroStart());
    m_start->setAccessibleName(texts->wizardIntroStart());
}

QList<std::chrono::milliseconds> WizardIntroScreen::bubbleDelays()
{
    return {0ms, 3000ms, 7000ms, 12000ms, 17000ms, 22000ms};
}

void WizardIntroScreen::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    if (!m_timelineStarted) {
        m_timelineStarted = true;
        startTimeline();
    }
}

void WizardIntroScreen::startTimeline()
{
    const QList<std::chrono::milliseconds> delays = bubbleDelays();
    for (int i = 0; i < m_bubbles.size(); ++i) {
        WizardBubble *bubble = m_bubbles.at(i);
        AppTimer::singleShot(delays.at(i), bubble, [bubble] {
            bubble->show();
            Animations::fadeIn(bubble, 400ms);
            Animations::slideIn(bubble, QPointF(0, 0.15), 400ms, 0ms, QEasingCurve::OutCubic);
        });
    }
    AppTimer::singleShot(startButtonDelay, m_start, [this] {
        m_start->show();
        Animations::fadeIn(m_start, 500ms);
        Animations::slideIn(m_start, QPointF(0, 0.4), 500ms, 0ms, QEasingCurve::OutQuint);
    });
}

void WizardIntroScreen::leave()
{
    // The intro is the wizard's first page: its back request leaves the wizard.
    if (Navigator *navigator = this->navigator())
        navigator->maybePop();
}

void WizardIntroScreen::start()
{
    if (m_busy)
        return;
    detach(runStart(), "WIZ");
}

QCoro::Task<> WizardIntroScreen::runStart()
{
    StillShown shown(this);
    m_busy = true;
    m_start->setEnabled(false);
    m_start->setBusy(true);
    // The intro moves on whatever the save answers.
    co_await WizardApi::instance().saveStep(WizardStep::introDone, WizardStageAnswers());
    if (!shown)
        co_return;
    m_busy = false;
    m_start->setBusy(false);
    m_start->setEnabled(true);
    if (m_onNext)
        m_onNext();
}
