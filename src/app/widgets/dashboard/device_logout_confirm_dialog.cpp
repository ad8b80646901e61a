#include "widgets/dashboard/device_logout_confirm_dialog.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DeviceLogoutConfirmDialog::DeviceLogoutConfirmDialog(QWidget *parent)
    : AppDialog(parent)
{
    setObjectName(QStringLiteral("DeviceLogoutConfirmDialog"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto *titleRow = new QHBoxLayout();
    titleRow->setSpacing(10);
    auto *icon = new QLabel(this);
    icon->setFixedSize(24, 24);
    icon->setScaledContents(true);
    icon->setPixmap(
        MaterialIcons::pixmap(QStringLiteral("warning"), QColor::fromRgb(0xFFFF9800), 24, 2.0));
    titleRow->addWidget(icon);
    m_title = new QLabel(this);
    m_title->setFont(Theme::font(20.0 / 14.0, QFont::Medium));
    m_title->setWordWrap(true);
    titleRow->addWidget(m_title, 1);
    layout->addLayout(titleRow);
    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    layout->addWidget(m_message);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_cancel = new QPushButton(this);
    Theme::styleButton(m_cancel, Theme::ButtonRole::Text);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_cancel);
    m_logout = new QPushButton(this);
    Theme::styleButton(m_logout, Theme::ButtonRole::Text);
    QPalette red = m_logout->palette();
    red.setColor(QPalette::ButtonText, QColor::fromRgb(Theme::errorRed));
    m_logout->setPalette(red);
    connect(m_logout, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(m_logout);
    layout->addLayout(buttons);
    retranslate();
}

QString DeviceLogoutConfirmDialog::messageText() const
{
    return m_message->text();
}

void DeviceLogoutConfirmDialog::retranslate()
{
    const AppLocalizations *l10n = AppLocalizations::of(this);
    if (!l10n)
        return;
    setWindowTitle(l10n->confirmLogoutDevice());
    m_title->setText(l10n->confirmLogoutDevice());
    m_message->setText(l10n->confirmLogoutMessage());
    m_cancel->setText(l10n->cancel());
    m_logout->setText(l10n->logout());
}

QSize DeviceLogoutConfirmDialog::sizeHint() const
{
    return QSize(400, AppDialog::sizeHint().height());
}
