#include "screens/wizard/wizard_duplicate_screen.h"

#include "l10n/app_localizations.h"
#include "screens/chat/anonymous_chat_screen.h"
#include "utils/app_timer.h"
#include "widgets/kit/animations.h"
#include "widgets/kit/brand_background.h"
#include "widgets/kit/brand_scroll_area.h"
#include "widgets/kit/kalvoro_header.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/theme.h"
#include "widgets/wizard/wizard_chat_card.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

constexpr QRgb duplicateRed = 0xFFC62828;

// Keeps the widget's place while it waits for its entrance.
void duplicateWaitForEntrance(QWidget *widget)
{
    QSizePolicy keep = widget->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(keep);
    widget->hide();
}

void duplicateEnterAfter(std::chrono::milliseconds delay, QWidget *widget,
                         std::chrono::milliseconds duration)
{
    AppTimer::singleShot(delay, widget, [widget, duration] {
        widget->show();
        Animations::fadeIn(widget, duration);
    });
}

} // namespace

WizardDuplicateScreen::WizardDuplicateScreen(WizardDuplicateAction action,
                                             std::function<void()> onClose, QWidget *parent)
    : Page(parent)
    , m_action(action)
    , m_onClose(std::move(onClose))
{
    setObjectName(QStringLiteral("WizardDuplicateScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *background = new BrandBackground();
    const QColor colour = caseColor(action);
    QColor middleColour = colour;
    middleColour.setAlphaF(0.85f);
    QColor bottomColour = colour;
    bottomColour.setAlphaF(0.70f);
    background->setColors(colour, middleColour, bottomColour);
    auto *page = new QVBoxLayout(background);
    page->setContentsMargins(0, 0, 0, 16);
    page->setSpacing(8);
    page->addWidget(new KalvoroHeader());
    auto *scroll = new BrandScrollArea();
    auto *sheet = new QWidget();
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(16);
    QPalette white;
    white.setColor(QPalette::WindowText, Qt::white);
    m_badge = new QLabel();
    m_badge->setFixedSize(104, 104);
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setStyleSheet(QStringLiteral(
        "QLabel { background: rgba(255, 255, 255, 51); border: 2px solid rgba(255, 255, 255, 128);"
        " border-radius: 52px; }"));
    m_badge->setPixmap(
        MaterialIcons::pixmap(caseIconName(action), Qt::white, 56, devicePixelRatioF()));
    column->addWidget(m_badge, 0, Qt::AlignHCenter);
    m_title = new QLabel();
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(Theme::font(22.0 / 14.0, QFont::Bold));
    m_title->setPalette(white);
    column->addWidget(m_title);
    m_body = new QLabel();
    m_body->setTextFormat(Qt::PlainText);
    m_body->setWordWrap(true);
    m_body->setMargin(16);
    m_body->setStyleSheet(QStringLiteral(
        "QLabel { background: rgba(0, 0, 0, 46); border-radius: 14px; color: white; }"));
    m_body->setFont(Theme::font(15.0 / 14.0));
    m_body->setPalette(white);
    column->addWidget(m_body);
    m_chat = new WizardChatCard();
    column->addWidget(m_chat);
    column->addStretch(1);
    scroll->setSheet(sheet);
    page->addWidget(scroll, 1);
    m_home = new QPushButton();
    m_home->setCursor(Qt::PointingHandCursor);
    m_home->setMinimumHeight(48);
    m_home->setStyleSheet(
        QStringLiteral(
            "QPushButton { color: %1; background: white; border: none; border-radius: 24px;"
            " padding: 0 24px; font-weight: bold; }"
            "QPushButton:focus { border: 2px solid #90CAF9; }")
            .arg(colour.name()));
    m_home->setIcon(MaterialIcons::icon(QStringLiteral("home"), colour, 22));
    auto *bottom = new QVBoxLayout();
    bottom->setContentsMargins(16, 0, 16, 0);
    bottom->addWidget(m_home);
    page->addLayout(bottom);
    layout->addWidget(background);
    for (QWidget *part : {static_cast<QWidget *>(m_badge), static_cast<QWidget *>(m_title),
                          static_cast<QWidget *>(m_body), static_cast<QWidget *>(m_chat),
                          static_cast<QWidget *>(m_home)})
        duplicateWaitForEntrance(part);
    connect(m_home, &QPushButton::clicked, this, [this] {
        if (m_onClose)
            m_onClose();
    });
    connect(m_chat, &WizardChatCard::clicked, this, [this] {
        if (Navigator *navigator = this->navigator())
            navigator->push(new AnonymousChatScreen());
    });
    retranslate();
}

QColor WizardDuplicateScreen::caseColor(WizardDuplicateAction action)
{
    return QColor::fromRgb(action == WizardDuplicateAction::recentlyWithdrawn
                               ? duplicateRed
                               : BrandBackground::middle);
}

QColor WizardDuplicateScreen::caseColor() const
{
    return caseColor(m_action);
}

QString WizardDuplicateScreen::caseIconName(WizardDuplicateAction action)
{
    switch (action) {
    case WizardDuplicateAction::login:
        return QStringLiteral("login");
    case WizardDuplicateAction::pending:
        return QStringLiteral("hourglass_empty");
    case WizardDuplicateAction::recentlyWithdrawn:
        return QStringLiteral("block");
    case WizardDuplicateAction::previouslyWithdrawn:
        return QStringLiteral("history");
    case WizardDuplicateAction::callUs:
        return QStringLiteral("phone_in_talk");
    }
    return QStringLiteral("info");
}

void WizardDuplicateScreen::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    if (m_entered)
        return;
    m_entered = true;
    m_badge->show();
    Animations::scaleIn(m_badge, 0.5, 600ms);
    Animations::fadeIn(m_badge, 400ms);
    duplicateEnterAfter(300ms, m_title, 500ms);
    duplicateEnterAfter(500ms, m_body, 500ms);
    duplicateEnterAfter(700ms, m_chat, 500ms);
    duplicateEnterAfter(900ms, m_home, 500ms);
}

QString WizardDuplicateScreen::titleText() const
{
    return m_title->text();
}

void WizardDuplicateScreen::retranslate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!texts)
        return;
    switch (m_action) {
    case WizardDuplicateAction::login:
        m_title->setText(texts->wizardDuplicateLoginTitle());
        m_body->setText(texts->wizardDuplicateLoginBody());
        break;
    case WizardDuplicateAction::pending:
        m_title->setText(texts->wizardDuplicatePendingTitle());
        m_body->setText(texts->wizardDuplicatePendingBody());
        break;
    case WizardDuplicateAction::recentlyWithdrawn:
        m_title->setText(texts->wizardDuplicateRecentlyWithdrawnTitle());
        m_body->setText(texts->wizardDuplicateRecentlyWithdrawnBody());
        break;
    case WizardDuplicateAction::previouslyWithdrawn:
        m_title->setText(texts->wizardDuplicatePreviouslyWithdrawnTitle());
        m_body->setText(texts->wizardDuplicatePreviouslyWithdrawnBody());
        break;
    case WizardDuplicateAction::callUs:
        m_title->setText(texts->wizardDuplicateCallUsTitle());
        m_body->setText(texts->wizardDuplicateCallUsBody());
        break;
    }
    m_home->setText(texts->wizardAgeGateBackHome());
}
