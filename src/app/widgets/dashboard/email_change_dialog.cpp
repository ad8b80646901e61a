/*
 * Collects a new address and a password and hands them over in one signal when Save is pressed.
 * The password field's echo mode is the only record of whether the password is hidden; the eye
 * button flips it through setPasswordHidden(). Closing runs through done(), which empties the
 * password field, so the save handler copies the texts before it closes the dialog.
 */
#include "widgets/dashboard/email_change_dialog.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kEmailFieldStyle =
    QStringLiteral("QLineEdit { background: white; border: 1px solid #79747E; border-radius: 4px; "
                   "padding: 8px; }"
                   "QLineEdit:focus { border: 2px solid #4A90D9; }");

} // namespace

EmailChangeDialog::EmailChangeDialog(const QString &currentEmail, QWidget *parent)
    : AppDialog(parent)
{
    setObjectName(QStringLiteral("EmailChangeDialog"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    m_title = addTitle(layout, QStringLiteral("email"), QColor::fromRgb(Theme::accentBlue));

    m_emailLabel = new QLabel(this);
    m_emailLabel->setFont(Theme::font(12.0 / 14.0, QFont::Medium));
    layout->addWidget(m_emailLabel);
    m_email = new QLineEdit(currentEmail, this);
    // The hints only advise an on-screen keyboard; they do not check what is typed.
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    m_email->setStyleSheet(kEmailFieldStyle);
    // The buddy ties the label to its field, for keyboard focus and for screen readers.
    m_emailLabel->setBuddy(m_email);
    layout->addWidget(m_email);

    m_passwordLabel = new QLabel(this);
    m_passwordLabel->setFont(Theme::font(12.0 / 14.0, QFont::Medium));
    layout->addWidget(m_passwordLabel);
    auto *passwordRow = new QHBoxLayout();
    passwordRow->setSpacing(4);
    m_password = new QLineEdit(this);
    m_password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData
                                    | Qt::ImhNoPredictiveText);
    m_password->setStyleSheet(kEmailFieldStyle);
    m_passwordLabel->setBuddy(m_password);
    passwordRow->addWidget(m_password, 1);
    m_eye = MaterialIcons::toolButton(QStringLiteral("visibility"), QString(),
                                      QColor::fromRgb(0xFF616161), this);
    // The handler asks the field for its present mode and sets the opposite, so there is no
    // separate flag to keep in step.
    connect(m_eye, &QToolButton::clicked, this, [this] { setPasswordHidden(!passwordHidden()); });
    passwordRow->addWidget(m_eye);
    layout->addLayout(passwordRow);

    const ButtonRow buttons = addButtonRow(layout, Theme::ButtonRole::Filled);
    m_cancel = buttons.cancel;
    m_save = buttons.action;
    connect(m_save, &QPushButton::clicked, this, [this] {
        // Both texts are copied before accept(), because accept() leads to done() and that clears
        // the password field. Read afterwards, the password would be empty. The texts go out as
        // typed, empty ones included.
        const QString newEmail = m_email->text();
        const QString password = m_password->text();
        accept();
        Q_EMIT submitted(newEmail, password);
    });

    // This runs after the button row is built, because setPasswordHidden() ends in retranslate(),
    // which writes to both buttons.
    setPasswordHidden(true);
    retranslate();
    m_email->setFocus();
}

EmailChangeDialog::~EmailChangeDialog()
{
    // This covers a dialog destroyed without done() having run. The field is still alive here, as
    // child widgets are deleted later, in the base destructor.
    m_password->clear();
}

bool EmailChangeDialog::passwordHidden() const
{
    // Any echo mode other than Password counts as shown.
    return m_password->echoMode() == QLineEdit::Password;
}

void EmailChangeDialog::setPasswordHidden(bool hidden)
{
    m_password->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    // The eye while hidden, the crossed-out eye while shown.
    const QString icon = hidden ? QStringLiteral("visibility") : QStringLiteral("visibility_off");
    // The icon is replaced together with the echo mode, so the two cannot drift apart.
    m_eye->setIcon(MaterialIcons::icon(icon, QColor::fromRgb(0xFF616161), 24));
    retranslate();
}

void EmailChangeDialog::retranslate()
{
    const AppLocalizations *l10n = AppLocalizations::of(this);
    if (!l10n)
        return;
    setWindowTitle(l10n->changeEmail());
    m_title->setText(l10n->changeEmail());
    m_emailLabel->setText(l10n->newEmailLabel());
    m_email->setAccessibleName(l10n->newEmailLabel());
    m_passwordLabel->setText(l10n->currentPasswordLabel());
    // The field has no text of its own to describe it, so a screen reader gets the label's text as
    // its name.
    m_password->setAccessibleName(l10n->currentPasswordLabel());
    // The eye toggles how the password field shows; it is named after that field.
    MaterialIcons::setToolTip(m_eye, l10n->currentPasswordLabel());
    m_cancel->setText(l10n->cancel());
    m_save->setText(l10n->save());
}

QSize EmailChangeDialog::sizeHint() const
{
    // The width stays at 420 whatever the language; only the height follows the content.
    return QSize(420, AppDialog::sizeHint().height());
}

void EmailChangeDialog::done(int result)
{
    // The password lives no longer than the dialog is open.
    m_password->clear();
    AppDialog::done(result);
}
