#include "widgets/wizard/wizard_step_shell.h"

#include "l10n/app_localizations.h"
#include "services/wizard/wizard_api.h"
#include "widgets/kit/animations.h"
#include "widgets/kit/app_bar.h"
#include "widgets/kit/brand_scroll_area.h"
#include "widgets/kit/kalvoro_header.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/pill.h"
#include "widgets/kit/theme.h"
#include "widgets/wizard/wizard_bubble.h"
#include "widgets/wizard/wizard_next_button.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

bool shellRightToLeft(const QWidget *widget)
{
    return widget->layoutDirection() == Qt::RightToLeft;
}

} // namespace

WizardStepShell::WizardStepShell(QWidget *parent)
    : BrandBackground(parent)
{
    setObjectName(QStringLiteral("WizardStepShell"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    // 1. The top bar on the gradient.
    m_bar = new AppBar();
    m_bar->setColors(Qt::transparent, Qt::white);
    m_bar->setTitleFont(Theme::font(13.0 / 14.0, QFont::Bold));
    // Beside the chat icon and the member number a narrow window leaves little room.
    m_bar->setTitleMaxLines(2);
    m_topBack = MaterialIcons::toolButton(QStringLiteral("arrow_back"), QString(), Qt::white);
    m_topBack->setFixedSize(48, 48);
    m_bar->addLeading(m_topBack);
    m_chat = MaterialIcons::toolButton(QStringLiteral("chat_bubble_outline"), QString(), Qt::white);
    m_chat->setFixedSize(48, 48);
    auto *trailing = new QWidget();
    auto *trailingRow = new QHBoxLayout(trailing);
    trailingRow->setContentsMargins(0, 0, 4, 0);
    trailingRow->setSpacing(4);
    trailingRow->addWidget(m_chat);
    m_pill = new Pill();
    m_pill->setIconName(QStringLiteral("badge"));
    m_pill->setColors(QColor(255, 255, 255, 46), Qt::white);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setBold(true);
    mono.setPixelSize(12);
    m_pill->setFont(mono);
    m_pill->hide();
    trailingRow->addWidget(m_pill);
    m_bar->addTrailing(trailing);
    page->addWidget(m_bar);

    // 2. The brand header.
    m_header = new KalvoroHeader();
    page->addWidget(m_header);

    // 3. The bubble and the stage's content, scrolling.
    auto *scroll = new BrandScrollArea();
    auto *sheet = new QWidget();
    m_column = new QVBoxLayout(sheet);
    m_column->setContentsMargins(16, 12, 16, 24);
    m_column->setSpacing(0);
    m_bubble = new WizardBubble(true);
    m_bubbleRow = m_bubble;
    m_prompt = m_bubble->textLabel();
    m_column->addWidget(m_bubbleRow);
    m_column->addSpacing(20);
    m_column->addStretch(1);
    scroll->setSheet(sheet);
    page->addWidget(scroll, 1);

    // 4. The bottom bar on a darker band.
    m_bottomBar = new QWidget();
    m_bottomBar->setObjectName(QStringLiteral("wizardBottomBar"));
    m_bottomBar->setAttribute(Qt::WA_StyledBackground);
    m_bottomBar->setStyleSheet(QStringLiteral("#wizardBottomBar { background: rgba(0, 0, 0, 56);"
                                              " border-top: 1px solid rgba(255, 255, 255, 46); }"));
    auto *bottomRow = new QHBoxLayout(m_bottomBar);
    bottomRow->setContentsMargins(16, 12, 16, 12);
    bottomRow->setSpacing(12);
    m_bottomBack = new QPushButton();
    m_bottomBack->setCursor(Qt::PointingHandCursor);
    m_bottomBack->setFont(Theme::font(15.0 / 14.0, QFont::DemiBold));
    m_bottomBack->setMinimumHeight(48);
    m_bottomBack->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background: transparent; padding: 0 18px;"
                       " border: 1px solid rgba(255, 255, 255, 170); border-radius: 24px; }"
                       "QPushButton:pressed { background: rgba(255, 255, 255, 30); }"
                       "QPushButton:focus { border: 2px solid white; }"
                       "QPushButton:disabled { color: rgba(255, 255, 255, 100);"
                       " border-color: rgba(255, 255, 255, 70); }"));
    bottomRow->addWidget(m_bottomBack);
    bottomRow->addStretch(1);
    m_next = new WizardNextButton();
    bottomRow->addWidget(m_next);
    page->addWidget(m_bottomBar);

    connect(m_topBack, &QToolButton::clicked, this, &WizardStepShell::backRequested);
    connect(m_bottomBack, &QPushButton::clicked, this, &WizardStepShell::backRequested);
    connect(m_next, &QPushButton::clicked, this, &WizardStepShell::nextRequested);
    connect(m_chat, &QToolButton::clicked, this, &WizardStepShell::chatRequested);

    setTabOrder(m_topBack, m_chat);
    refreshIcons();
    retranslate();
    apply(m_state);
}

void WizardStepShell::setContent(QWidget *content)
{
    if (m_content == content)
        return;
    if (m_content) {
        m_column->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = content;
    if (m_content) {
        // After the bubble and its 20 px gap, before the closing stretch.
        m_column->insertWidget(m_column->count() - 1, m_content);
        // Tab order follows the page from top to bottom: the content's fields come before the
        // bottom bar (taken over later than the bar's buttons, they would follow them).
        QWidget *last = m_content;
        for (QWidget *next = m_content->nextInFocusChain();
             next && next != m_content && m_content->isAncestorOf(next);
             next = next->nextInFocusChain())
            last = next;
        setTabOrder(last, m_bottomBack);
        setTabOrder(m_bottomBack, m_next);
    }
}

void WizardStepShell::apply(const State &state)
{
    m_state = state;
    m_bar->setTitle(state.title);
    m_prompt->setText(state.prompt);
    m_topBack->setEnabled(state.hasBack);
    m_bottomBack->setVisible(state.hasBack);
    m_bottomBack->setEnabled(state.hasBack && !state.busy);
    m_next->setEnabled(state.hasNext && !state.busy);
    m_next->setBusy(state.busy);
    // The member number as the service holds it now.
    const std::optional<QString> number = WizardApi::instance().mitgliedernummer();
    const bool hasNumber = number && !number->isEmpty();
    m_pill->setText(hasNumber ? *number : QString());
    m_pill->setAccessibleName(hasNumber ? *number : QString());
    m_pill->setVisible(hasNumber);
}

void WizardStepShell::retranslate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!texts)
        return;
    MaterialIcons::setToolTip(m_topBack, texts->wizardBack());
    MaterialIcons::setToolTip(m_chat, texts->wizardChatHelp());
    m_bottomBack->setText(texts->wizardBack());
    m_bottomBack->setAccessibleName(texts->wizardBack());
    m_next->setText(texts->wizardNext());
    m_next->setAccessibleName(texts->wizardNext());
    m_next->updateGeometry();
}

void WizardStepShell::refreshIcons()
{
    const bool rtl = shellRightToLeft(this);
    m_topBack->setIcon(MaterialIcons::icon(QStringLiteral("arrow_back"), Qt::white, 24, rtl));
    m_bottomBack->setIcon(MaterialIcons::icon(QStringLiteral("arrow_back"), Qt::white, 20, rtl));
}

bool WizardStepShell::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        refreshIcons();
    return BrandBackground::event(event);
}

void WizardStepShell::showEvent(QShowEvent *event)
{
    BrandBackground::showEvent(event);
    // The bubble fades in when the stage is first shown, not at each redraw.
    if (!m_bubbleShown) {
        m_bubbleShown = true;
        Animations::fadeIn(m_bubbleRow, std::chrono::milliseconds(400));
    }
}
