/*
 * Builds a page with two choice cards inside a shared frame and sends each click to a newly pushed
 * page: the report page, which gets the phone number, or the anonymous chat, which gets nothing.
 * The frame supplies the call card and the intro. The constructor creates frame and cards without
 * texts and fills them through retranslate() at its end, so that call must come after both exist.
 */
#include "screens/help/problem_help_screen.h"

#include "l10n/app_localizations.h"
#include "screens/chat/anonymous_chat_screen.h"
#include "screens/help/problem_report_screen.h"
#include "widgets/help/problem_help_choice_card.h"
#include "widgets/help/problem_page_frame.h"
#include "widgets/help/problem_tovik_intro.h"
#include "widgets/kit/animations.h"
#include "widgets/kit/navigator.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace std::chrono_literals;

ProblemHelpScreen::ProblemHelpScreen(QString phone, QWidget *parent)
    : Page(parent)
    , m_phone(std::move(phone))
{
    setObjectName(QStringLiteral("ProblemHelpScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The parameter was moved into m_phone above, so from here on only the member holds the
    // number.
    m_frame = new ProblemPageFrame(QStringLiteral("accessible_forward"), 18, m_phone);
    auto *cards = new QHBoxLayout();
    cards->setSpacing(12);
    m_write = new ProblemHelpChoiceCard(QStringLiteral("edit"));
    m_chat = new ProblemHelpChoiceCard(QStringLiteral("chat_bubble_outline"));
    cards->addWidget(m_write, 1);
    cards->addWidget(m_chat, 1);
    m_frame->content()->addLayout(cards);
    layout->addWidget(m_frame);

    connect(m_write, &QAbstractButton::clicked, this, [this] {
        // The navigator is looked up at the click; when there is none, no page is created that
        // would be left without an owner.
        if (Navigator *nav = navigator())
            nav->push(new ProblemReportScreen(m_phone));
    });
    connect(m_chat, &QAbstractButton::clicked, this, [this] {
        if (Navigator *nav = navigator())
            nav->push(new AnonymousChatScreen());
    });

    m_frame->intro()->playEntrance();
    // Fade and slide of a card share one delay. The second card starts at 500 ms while the first
    // still moves until 700 ms, and it ends at 900 ms.
    for (auto [card, delay] : {std::pair{m_write, 300ms}, std::pair{m_chat, 500ms}}) {
        Animations::fadeIn(card, 400ms, delay);
        Animations::slideIn(card, QPointF(0, 0.2), 400ms, delay);
    }
    retranslate();
}

ProblemCallCard *ProblemHelpScreen::callCard() const
{
    return m_frame->callCard();
}

ProblemTovikIntro *ProblemHelpScreen::intro() const
{
    return m_frame->intro();
}

void ProblemHelpScreen::retranslate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    // Without localizations the present texts stay.
    if (!texts)
        return;
    m_frame->setTexts({.title = texts->tovikProblemHelpTitle(),
                       .backTip = texts->goBack(),
                       .greeting = texts->tovikProblemHelpGreeting(),
                       .ask = texts->tovikProblemHelpAsk(),
                       .alternative = QStringLiteral("📞 ") + texts->tovikProblemHelpAlt(),
                       .callLabel = texts->tovikProblemHelpCall()});
    m_write->setTexts(texts->tovikProblemHelpWriteTitle(), texts->tovikProblemHelpWriteBody());
    m_chat->setTexts(texts->tovikProblemHelpChatTitle(), texts->tovikProblemHelpChatBody());
}
