#include "widgets/security/ssid_permission_dialog.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SsidPermissionDialog::SsidPermissionDialog(QWidget *parent)
    : AppDialog(parent)
    , m_title(new QLabel())
    , m_body(new QLabel())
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
    // Not now rejects (0), allow accepts (1).
    const ButtonRow buttons = addButtonRow(layout, Theme::ButtonRole::Filled);
    m_deny = buttons.cancel;
    m_allow = buttons.action;
    connect(m_allow, &QPushButton::clicked, this, &QDialog::accept);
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
