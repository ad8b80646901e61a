#include "screens/onboarding/language_selection_screen.h"

#include "services/core/app_language.h"
#include "services/core/language_service.h"
#include "utils/coro/detach.h"
#include "widgets/kit/brand_background.h"
#include "widgets/kit/brand_scroll_area.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/still_shown.h"
#include "widgets/kit/theme.h"
#include "widgets/onboarding/language_card.h"
#include "widgets/onboarding/language_card_grid.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

LanguageSelectionScreen::LanguageSelectionScreen(std::function<void()> onSelected, bool,
                                                 QWidget *parent)
    : Page(parent)
    , m_onSelected(std::move(onSelected))
{
    setObjectName(QStringLiteral("LanguageSelectionScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *background = new BrandBackground();
    outer->addWidget(background);

    auto *column = new QVBoxLayout(background);
    column->setContentsMargins(0, 32, 0, 0);
    column->setSpacing(8);

    auto *title = new QLabel(QString::fromUtf8(titleText));
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(Theme::font(28.0 / 14.0, QFont::Bold));
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, Qt::white);
    title->setPalette(titlePalette);
    column->addWidget(title);

    // Wrapped by a label that keeps its lines for the width asked last: the layouts ask for the
    // subtitle's height a dozen times before the first paint, and a wrapping QLabel shapes the
    // whole line anew for every question.
    auto *subtitle = new ElidedLabel(QString::fromUtf8(subtitleText));
    subtitle->setMaxLines(3);
    subtitle->setAlignment(Qt::AlignHCenter);
    subtitle->setFont(Theme::font(15.0 / 14.0));
    QPalette subtitlePalette = subtitle->palette();
    subtitlePalette.setColor(QPalette::WindowText, QColor(255, 255, 255, 220));
    subtitle->setPalette(subtitlePalette);
    column->addWidget(subtitle);
    column->addSpacing(12);

    // Built from the outside in: a widget that moves into another parent has font, palette
    // and style worked out again for everything it holds, so the 28 cards are made where they
    // stay rather than moved in with the grid.
    auto *scroll = new BrandScrollArea();
    scroll->setObjectName(QStringLiteral("languageGridScroll"));
    column->addWidget(scroll, 1);
    auto *grid = new LanguageCardGrid(columns);
    scroll->setSheet(grid);
    for (const AppLanguage &language : AppLanguage::all()) {
        auto *card = new LanguageCard(language, grid);
        const QString code = language.code();
        connect(card, &QAbstractButton::clicked, this,
                [this, code] { detach(select(code), "LANGUAGE"); });
        grid->addCard(card);
        m_cards.append(card);
    }

    markCurrent();
    connect(&LanguageService::instance(), &LanguageService::localeChanged, this,
            [this] { markCurrent(); });
}

void LanguageSelectionScreen::markCurrent()
{
    // On a first start nothing is chosen yet, so German (the fallback) is not marked.
    const LanguageService &languages = LanguageService::instance();
    const bool chosen = languages.savedCode().has_value();
    for (LanguageCard *card : m_cards)
        card->setCurrent(chosen && card->code() == languages.currentCode());
}

QCoro::Task<> LanguageSelectionScreen::select(QString code)
{
    // One choice at a time: a second tap while the first is still being stored is ignored.
    if (m_saving)
        co_return;
    m_saving = true;
    StillShown shown(this);
    co_await LanguageService::instance().setLanguage(code);
    if (!shown)
        co_return; // the choice stays stored; the page is gone
    m_saving = false;
    markCurrent();
    if (m_onSelected)
        m_onSelected();
}
