#include "screens/wizard/wizard_error_page.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/brand_background.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

WizardErrorPage::WizardErrorPage(std::optional<QString> code, QWidget *parent)
    : Page(parent)
    , m_code(std::move(code))
{
    setObjectName(QStringLiteral("WizardErrorPage"));
    const bool withdrawals = m_code == QStringLiteral("too_many_withdrawals");
    m_iconName = withdrawals ? QStringLiteral("report") : QStringLiteral("cloud_off");

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *background = new BrandBackground();
    auto *column = new QVBoxLayout(background);
    column->setContentsMargins(32, 24, 32, 24);
    column->setSpacing(20);
    column->addStretch(1);
    m_icon = new QLabel();
    m_icon->setAlignment(Qt::AlignCenter);
    m_icon->setPixmap(
        MaterialIcons::pixmap(m_iconName, QColor(255, 255, 255, 220), 64, devicePixelRatioF()));
    column->addWidget(m_icon);
    m_message = new QLabel();
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setFont(Theme::font(16.0 / 14.0));
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_message->setPalette(palette);
    column->addWidget(m_message);
    m_retry = new QPushButton();
    m_retry->setIcon(MaterialIcons::icon(QStringLiteral("refresh"), QColor(0xFF0D47A1), 20));
    m_retry->setCursor(Qt::PointingHandCursor);
    m_retry->setMinimumHeight(48);
    m_retry->setFont(Theme::font(15.0 / 14.0, QFont::Bold));
    m_retry->setStyleSheet(QStringLiteral(
        "QPushButton { color: #0D47A1; background: white; border: none; border-radius: 24px;"
        " padding: 0 24px; }"
        "QPushButton:pressed { background: #E3F2FD; }"
        "QPushButton:focus { border: 2px solid #90CAF9; }"));
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    m_home = new QPushButton();
    m_home->setCursor(Qt::PointingHandCursor);
    m_home->setFlat(true);
    m_home->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background: transparent; border: none; padding: 8px 16px; }"
        "QPushButton:focus { text-decoration: underline; }"));
    column->addWidget(m_home, 0, Qt::AlignHCenter);
    column->addStretch(1);
    layout->addWidget(background);

    connect(m_retry, &QPushButton::clicked, this, &WizardErrorPage::retryRequested);
    connect(m_home, &QPushButton::clicked, this, &WizardErrorPage::leaveRequested);
    retranslate();
}

QString WizardErrorPage::message() const
{
    return m_message->text();
}

void WizardErrorPage::retranslate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!texts)
        return;
    const bool withdrawals = m_code == QStringLiteral("too_many_withdrawals");
    m_message->setText(withdrawals ? texts->wizardErrTooManyWithdrawals()
                                   : texts->wizardErrSaveFailed());
    m_retry->setText(texts->tovikAnonymousChatRetry());
    m_home->setText(texts->wizardAgeGateBackHome());
}
