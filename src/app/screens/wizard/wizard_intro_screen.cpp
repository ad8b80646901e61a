#include "screens/wizard/wizard_intro_screen.h"

#include "l10n/app_localizations.h"
#include "services/wizard/wizard_api.h"
#include "utils/coro/detach.h"
#include "widgets/kit/brand_background.h"
#include "widgets/kit/brand_scroll_area.h"
#include "widgets/kit/kalvoro_header.h"
#include "widgets/kit/still_shown.h"
#include "widgets/wizard/wizard_bubble.h"
#include "widgets/wizard/wizard_next_button.h"

#include <QVBoxLayout>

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
    page->addWidget(new KalvoroHeader());
    auto *scroll = new BrandScrollArea();
    auto *sheet = new QWidget();
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(12);
    for (int i = 0; i < 6; ++i) {
        auto *bubble = new WizardBubble(true);
        column->addWidget(bubble);
        m_bubbles.append(bubble);
    }
    column->addStretch(1);
    scroll->setWidget(sheet);
    // The gradient shows through (QScrollArea fills the widget it is given).
    sheet->setAutoFillBackground(false);
    page->addWidget(scroll, 1);
    m_start = new WizardNextButton();
    auto *bottom = new QVBoxLayout();
    bottom->setContentsMargins(16, 0, 16, 0);
    bottom->addWidget(m_start);
    page->addLayout(bottom);
    layout->addWidget(background);
    connect(m_start, &WizardNextButton::clicked, this, &WizardIntroScreen::start);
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
    m_start->setText(texts->wizardIntroStart());
    m_start->setAccessibleName(texts->wizardIntroStart());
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
    const WizardApi::Json nothing = WizardApi::Json::object();
    // The intro moves on whatever the save answers.
    co_await WizardApi::instance().saveStep(WizardStep::introDone, nothing);
    if (!shown)
        co_return;
    m_busy = false;
    m_start->setBusy(false);
    m_start->setEnabled(true);
    if (m_onNext)
        m_onNext();
}
