/*
 * Asks for confirmation and reports the answer only as the dialog's result; it ends no session
 * itself. The constructor builds title, message and buttons without texts, and retranslate() fills
 * them in, at the start and again for a new language.
 */
#include "widgets/dashboard/device_logout_confirm_dialog.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/theme.h"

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
    m_title = addTitle(layout, QStringLiteral("warning"), QColor::fromRgb(0xFFFF9800));
    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    layout->addWidget(m_message);

    const ButtonRow buttons = addButtonRow(layout, Theme::ButtonRole::Text);
    m_cancel = buttons.cancel;
    m_logout = buttons.action;
    // Only the text colour is changed, on a copy of the button's palette, so its other colours
    // stay.
    QPalette red = m_logout->palette();
    red.setColor(QPalette::ButtonText, QColor::fromRgb(Theme::errorRed));
    m_logout->setPalette(red);
    connect(m_logout, &QPushButton::clicked, this, &QDialog::accept);
    // The labels and buttons must all exist by now, since retranslate() writes to each of them.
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
    // The width is fixed so that the wrapped message does not decide it; the height still comes
    // from the base class.
    return QSize(400, AppDialog::sizeHint().height());
}
