#include "widgets/security/ssid_permission_dialog.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SsidPermissionDialog::SsidPermissionDialog(QWidget *parent)
    : AppDialog(parent)
    , m_title(new QLabel())
    , m_body(new QLabel())
    , m_deny(new QPushButton())
    , m_allow(new QPushButton())
{
    setObjectName(QStringLiteral("SsidPermissionDialog"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    m_title->setFont(Theme::font(24.0 / 14.0));
    m_title->setWordWrap(true);
    m_body->setWordWrap(true);
    m_title->setTextFormat(Qt::PlainText);
    m_body->setTextFormat(Qt::PlainText);
    layout->addWidget(m_title);
    layout->addWidget(m_body);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    Theme::styleButton(m_deny, Theme::ButtonRole::Text);
    Theme::styleButton(m_allow, Theme::ButtonRole::Filled);
    buttons->addWidget(m_deny);
    buttons->addWidget(m_allow);
    layout->addLayout(buttons);
    connect(m_deny, &QPushButton::clicked, this, [this] { done(0); });
    connect(m_allow, &QPushButton::clicked, this, [this] { done(1); });
    retranslate();
}

void SsidPermissionDialog::retranslate()
{
    const AppLocalizations *l10n = AppLocalizations::of(this);
    if (!l10n)
        return;
    m_title->setText(l10n->securityPermissionDialogTitle());
    m_body->setText(l10n->securityPermissionDialogBody());
    m_deny->setText(l10n->securityPermissionDialogDeny());
    m_allow->setText(l10n->securityPermissionDialogAllow());
}
