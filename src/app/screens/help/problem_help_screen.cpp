#include "screens/help/problem_help_screen.h"

#include "l10n/app_localizations.h"
#include "screens/chat/anonymous_chat_screen.h"
#include "screens/help/problem_report_screen.h"
#include "services/core/app_settings.h"
#include "services/core/phone_dialer.h"
#include "utils/coro/detach.h"
#include "widgets/help/problem_call_card.h"
#include "widgets/help/problem_help_choice_card.h"
#include "widgets/help/problem_tovik_intro.h"
#include "widgets/kit/animations.h"
#include "widgets/kit/app_bar.h"
#include "widgets/kit/brand_background.h"
#include "widgets/kit/brand_scroll_area.h"
#include "widgets/kit/kalvoro_header.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace std::chrono_literals;

ProblemHelpScreen::ProblemHelpScreen(QString phone, QWidget *parent)
    : Page(parent)
    , m_phone(std::move(phone))
{
    setObjectName(QStringLiteral("ProblemHelpScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *background = new BrandBackground();
    auto *page = new QVBoxLayout(background);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    m_bar = new AppBar();
    m_bar->setColors(Qt::transparent, Qt::white);
    m_back = m_bar->showBackButton(QString());
    page->addWidget(m_bar);
    auto *scroll = new BrandScrollArea();
    auto *sheet = new QWidget();
    sheet->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(20, 4, 20, 24);
    column->setSpacing(18);
    column->addWidget(new KalvoroHeader());
    m_intro = new ProblemTovikIntro(QStringLiteral("accessible_forward"));
    column->addWidget(m_intro);
    auto *cards = new QHBoxLayout();
    cards->setSpacing(12);
    m_write = new ProblemHelpChoiceCard(QStringLiteral("edit"));
    m_chat = new ProblemHelpChoiceCard(QStringLiteral("chat_bubble_outline"));
    cards->addWidget(m_write, 1);
    cards->addWidget(m_chat, 1);
    column->addLayout(cards);
    m_alt = new QLabel();
    m_alt->setWordWrap(true);
    m_alt->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 220);"));
    column->addWidget(m_alt);
    m_call = new ProblemCallCard();
    m_call->setNumber(AppSettings::instance().phoneNumberDisplay());
    column->addWidget(m_call);
    column->addStretch(1);
    scroll->setWidget(sheet);
    page->addWidget(scroll, 1);
    layout->addWidget(background);

    connect(m_write, &QAbstractButton::clicked, this, [this] {
        if (Navigator *nav = navigator())
            nav->push(new ProblemReportScreen(m_phone));
    });
    connect(m_chat, &QAbstractButton::clicked, this, [this] {
        if (Navigator *nav = navigator())
            nav->push(new AnonymousChatScreen());
    });
    connect(m_call, &QAbstractButton::clicked, this,
            [this] { detach(PhoneDialer::call(m_phone), "HELP"); });

    m_intro->playEntrance();
    for (auto [card, delay] : {std::pair{m_write, 300ms}, std::pair{m_chat, 500ms}}) {
        Animations::fadeIn(card, 400ms, delay);
        Animations::slideIn(card, QPointF(0, 0.2), 400ms, delay);
    }
    retranslate();
}

void ProblemHelpScreen::retranslate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!texts)
        return;
    m_bar->setTitle(texts->tovikProblemHelpTitle());
    MaterialIcons::setToolTip(m_back, texts->goBack());
    m_intro->setTexts(texts->tovikProblemHelpGreeting(), texts->tovikProblemHelpAsk());
    m_write->setTexts(texts->tovikProblemHelpWriteTitle(), texts->tovikProblemHelpWriteBody());
    m_chat->setTexts(texts->tovikProblemHelpChatTitle(), texts->tovikProblemHelpChatBody());
    m_alt->setText(QStringLiteral("📞 ") + texts->tovikProblemHelpAlt());
    m_call->setLabel(texts->tovikProblemHelpCall());
}
