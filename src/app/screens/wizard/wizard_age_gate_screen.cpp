#include "screens/wizard/wizard_age_gate_screen.h"

#include "l10n/app_localizations.h"
#include "screens/chat/anonymous_chat_screen.h"
#include "utils/app_timer.h"
#include "widgets/kit/animations.h"
#include "widgets/kit/brand_background.h"
#include "widgets/kit/brand_scroll_area.h"
#include "widgets/kit/kalvoro_header.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/navigator.h"
#include "widgets/wizard/wizard_bubble.h"
#include "widgets/wizard/wizard_chat_card.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

// Keeps the widget's place while it waits for its entrance.
void ageGateWaitForEntrance(QWidget *widget)
{
    QSizePolicy keep = widget->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(keep);
    widget->hide();
}

} // namespace

WizardAgeGateScreen::WizardAgeGateScreen(int age, std::function<void()> onBackHome, QWidget *parent)
    : Page(parent)
    , m_age(age)
    , m_onBackHome(std::move(onBackHome))
{
    setObjectName(QStringLiteral("WizardAgeGateScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *background = new BrandBackground();
    auto *page = new QVBoxLayout(background);
    page->setContentsMargins(0, 0, 0, 12);
    page->setSpacing(8);
    page->addWidget(new KalvoroHeader());
    auto *scroll = new BrandScrollArea();
    auto *sheet = new QWidget();
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(12);
    m_badge = new QLabel();
    m_badge->setFixedSize(96, 96);
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setStyleSheet(QStringLiteral("QLabel { background: #FFECB3; border-radius: 48px; }"));
    m_badge->setPixmap(MaterialIcons::pixmap(QStringLiteral("sentiment_dissatisfied"),
                                             QColor(0xFF, 0x8F, 0x00), 56, devicePixelRatioF()));
    column->addWidget(m_badge, 0, Qt::AlignHCenter);
    m_first = new WizardBubble(false);
    m_second = new WizardBubble(false);
    column->addWidget(m_first);
    column->addWidget(m_second);
    ageGateWaitForEntrance(m_badge);
    ageGateWaitForEntrance(m_first);
    ageGateWaitForEntrance(m_second);
    column->addStretch(1);
    scroll->setSheet(sheet);
    page->addWidget(scroll, 1);
    auto *bottom = new QVBoxLayout();
    bottom->setContentsMargins(16, 0, 16, 0);
    m_chat = new WizardChatCard();
    bottom->addWidget(m_chat);
    m_home = new QPushButton();
    m_home->setCursor(Qt::PointingHandCursor);
    m_home->setFlat(true);
    m_home->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background: transparent; border: none; padding: 10px; }"
        "QPushButton:focus { text-decoration: underline; }"));
    bottom->addWidget(m_home, 0, Qt::AlignHCenter);
    page->addLayout(bottom);
    layout->addWidget(background);
    connect(m_home, &QPushButton::clicked, this, [this] {
        if (m_onBackHome)
            m_onBackHome();
    });
    connect(m_chat, &WizardChatCard::clicked, this, [this] {
        if (Navigator *navigator = this->navigator())
            navigator->push(new AnonymousChatScreen());
    });
    retranslate();
}

void WizardAgeGateScreen::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    if (m_entered)
        return;
    m_entered = true;
    m_badge->show();
    Animations::scaleIn(m_badge, 0.7, 400ms);
    Animations::fadeIn(m_badge, 400ms);
    AppTimer::singleShot(200ms, m_first, [this] {
        m_first->show();
        Animations::fadeIn(m_first, 400ms);
    });
    AppTimer::singleShot(600ms, m_second, [this] {
        m_second->show();
        Animations::fadeIn(m_second, 400ms);
    });
}

int WizardAgeGateScreen::yearsLeft() const
{
    return std::clamp(16 - m_age, 1, 100);
}

QString WizardAgeGateScreen::bodyText() const
{
    return m_first->text();
}

void WizardAgeGateScreen::retranslate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!texts)
        return;
    m_first->setTitle(texts->wizardAgeGatePrompt());
    m_first->setText(texts->wizardAgeGateBody1(m_age, yearsLeft()));
    m_second->setText(texts->wizardAgeGateBody2());
    m_home->setText(texts->wizardAgeGateBackHome());
}
