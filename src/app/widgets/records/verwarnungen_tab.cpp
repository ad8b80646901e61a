#include "widgets/records/verwarnungen_tab.h"

#include "l10n/app_localizations.h"
#include "services/core/user_friendly_error.h"
#include "services/records/records_service.h"
#include "utils/coro/detach.h"
#include "widgets/kit/flow_layout.h"
#include "widgets/kit/load_state_view.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/pill.h"
#include "widgets/kit/pull_to_reload.h"
#include "widgets/kit/still_shown.h"
#include "widgets/kit/theme.h"
#include "widgets/records/verwarnung_card.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr QRgb kEmptyGreenIcon = 0xFF81C784; // light green
constexpr QRgb kEmptyGreen = 0xFF1B5E20;
constexpr QRgb kEmptyGrey = 0xFF616161;

QColor warningsAlpha(QRgb rgb, qreal alpha)
{
    QColor color = QColor::fromRgb(rgb);
    color.setAlphaF(float(alpha));
    return color;
}

// A count chip: its colour at 15 % behind, at 40 % around, the text in a darker shade.
Pill *warningsChip(QRgb color, QRgb text, QWidget *parent)
{
    auto *chip = new Pill(QString(), parent);
    chip->setFont(Theme::font(12.0 / 14.0, QFont::Bold));
    chip->setColors(warningsAlpha(color, 0.15), QColor::fromRgb(text));
    chip->setBorder(warningsAlpha(color, 0.4));
    return chip;
}

void warningsTextColor(QWidget *widget, QRgb color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgb(color));
    widget->setPalette(palette);
}

} // namespace

VerwarnungenTab::VerwarnungenTab(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("VerwarnungenTab"));
    const LoadStateView::ScrollingColumn body = LoadStateView::fillWithScrollingColumn(this);
    m_body = body.view;
    m_scroll = body.scroll;
    QWidget *content = body.content;
    QVBoxLayout *column = body.column;
    column->setSpacing(0);

    auto *stats = new QWidget(content);
    auto *flow = new FlowLayout(stats, 8, 8);
    flow->setLeadingAligned(true);
    const VerwarnungCard::Grade grey = VerwarnungCard::gradeOf(QString());
    const VerwarnungCard::Grade amber = VerwarnungCard::gradeOf(QStringLiteral("ermahnung"));
    const VerwarnungCard::Grade orange = VerwarnungCard::gradeOf(QStringLiteral("abmahnung"));
    const VerwarnungCard::Grade red = VerwarnungCard::gradeOf(QStringLiteral("letzte_abmahnung"));
    m_total = warningsChip(grey.color, grey.shade800, stats);
    m_ermahnung = warningsChip(amber.color, amber.shade900, stats);
    m_abmahnung = warningsChip(orange.color, orange.shade900, stats);
    m_letzte = warningsChip(red.color, red.shade900, stats);
    for (Pill *chip : {m_total, m_ermahnung, m_abmahnung, m_letzte})
        flow->addWidget(chip);
    column->addWidget(stats);
    column->addSpacing(16);

    m_cards = new QWidget(content);
    m_cardsLayout = new QVBoxLayout(m_cards);
    m_cardsLayout->setContentsMargins(0, 0, 0, 0);
    m_cardsLayout->setSpacing(12);
    column->addWidget(m_cards);

    m_empty = new QWidget(content);
    auto *emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->setContentsMargins(8, 40, 8, 40);
    emptyColumn->setSpacing(8);
    auto *check = new QLabel(m_empty);
    check->setPixmap(MaterialIcons::pixmap(QStringLiteral("check_circle_outline"),
                                           QColor::fromRgb(kEmptyGreenIcon), 64, 2.0));
    check->setFixedSize(64, 64);
    check->setScaledContents(true);
    emptyColumn->addWidget(check, 0, Qt::AlignHCenter);
    emptyColumn->addSpacing(8);
    m_emptyTitle = new QLabel(m_empty);
    m_emptyTitle->setFont(Theme::font(16.0 / 14.0, QFont::Medium));
    m_emptyTitle->setAlignment(Qt::AlignHCenter);
    m_emptyTitle->setWordWrap(true);
    warningsTextColor(m_emptyTitle, kEmptyGreen);
    emptyColumn->addWidget(m_emptyTitle);
    m_emptyText = new QLabel(m_empty);
    m_emptyText->setAlignment(Qt::AlignHCenter);
    m_emptyText->setWordWrap(true);
    warningsTextColor(m_emptyText, kEmptyGrey);
    emptyColumn->addWidget(m_emptyText);
    column->addWidget(m_empty);
    column->addStretch();

    auto *pull = new PullToReload(m_scroll);
    connect(pull, &PullToReload::reloadRequested, this,
            [this] { detach(loadVerwarnungen(), "WARNINGS"); });
    connect(m_body, &LoadStateView::retryRequested, this,
            [this] { detach(loadVerwarnungen(), "WARNINGS"); });

    retranslate();
    detach(loadVerwarnungen(), "WARNINGS");
}

QList<Pill *> VerwarnungenTab::statChips() const
{
    return {m_total, m_ermahnung, m_abmahnung, m_letzte};
}

QList<VerwarnungCard *> VerwarnungenTab::cards() const
{
    return m_cards->findChildren<VerwarnungCard *>(Qt::FindDirectChildrenOnly);
}

bool VerwarnungenTab::showsEmptyState() const
{
    return !m_empty->isHidden();
}

void VerwarnungenTab::retranslate()
{
    const AppLocalizations *l10n = AppLocalizations::of(this);
    if (!l10n)
        return;
    m_total->setText(l10n->warningsTotal(int(m_list.total)));
    m_ermahnung->setText(l10n->warningsErmahnung(int(m_list.ermahnung)));
    m_abmahnung->setText(l10n->warningsAbmahnung(int(m_list.abmahnung)));
    m_letzte->setText(l10n->warningsLetzte(int(m_list.letzteAbmahnung)));
    m_emptyTitle->setText(l10n->noWarnings());
    m_emptyText->setText(l10n->noWarningsDescription());
}

void VerwarnungenTab::showState()
{
    if (m_isLoading) {
        m_body->showLoading();
    } else if (m_error) {
        m_body->showError(*m_error);
    } else {
        // Counts come from the server's "stats"; a grade's chip shows only above 0.
        m_ermahnung->setVisible(m_list.ermahnung > 0);
        m_abmahnung->setVisible(m_list.abmahnung > 0);
        m_letzte->setVisible(m_list.letzteAbmahnung > 0);
        m_empty->setVisible(m_list.warnings.isEmpty());
        m_cards->setVisible(!m_list.warnings.isEmpty());
        m_body->showContent();
    }
    retranslate();
}

void VerwarnungenTab::buildCards()
{
    for (VerwarnungCard *card : cards())
        delete card;
    for (const Verwarnung &warning : m_list.warnings)
        m_cardsLayout->addWidget(new VerwarnungCard(warning, m_cards));
}

QCoro::Task<> VerwarnungenTab::loadVerwarnungen()
{
    StillShown shown(this);
    m_isLoading = true;
    m_error.reset();
    showState();

    const ServiceAnswer<VerwarnungenList> answer =
        co_await RecordsService::instance().loadVerwarnungen();
    if (!shown)
        co_return;
    const AppLocalizations *l10n = AppLocalizations::of(this);
    m_isLoading = false;
    if (!answer) {
        m_error = failureText(l10n, answer.failure(), QStringLiteral("WARNINGS"),
                              l10n ? l10n->errorLoading() : QStringLiteral("Fehler beim Laden"));
    } else {
        // A failed reload keeps the earlier list in memory; only a good one replaces it.
        m_list = answer.value();
        buildCards();
    }
    showState();
}
