/*
 * Builds a title, a body and two buttons, and turns the choice into the dialog's result: keeping
 * rejects, confirming accepts. The caller learns the answer from that result alone, as nothing is
 * withdrawn here. The texts are set apart from the layout, so a language switch replaces them in
 * place.
 */
#include "widgets/wizard/wizard_withdraw_dialog.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The widgets are created without a parent; the layouts hand them to the dialog, the buttons once
// their row joins the column. retranslate() comes last because it writes to all four.
WizardWithdrawDialog::WizardWithdrawDialog(QWidget *parent)
    : AppDialog(parent)
{
    setObjectName(QStringLiteral("WizardWithdrawDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    m_title = new QLabel();
    m_title->setFont(Theme::font(20.0 / 14.0, QFont::Bold));
    m_title->setWordWrap(true);
    m_body = new QLabel();
    m_body->setWordWrap(true);
    column->addWidget(m_title);
    column->addWidget(m_body);
    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_keep = new QPushButton();
    m_keep->setFlat(true);
    m_keep->setCursor(Qt::PointingHandCursor);
    m_confirm = new QPushButton();
    m_confirm->setCursor(Qt::PointingHandCursor);
    m_confirm->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background: #B71C1C; border: none; border-radius: 18px;"
        " padding: 8px 18px; font-weight: bold; }"
        "QPushButton:focus { border: 2px solid #FFCDD2; }"));
    buttons->addWidget(m_keep);
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);
    connect(m_keep, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
    retranslate();
}

QString WizardWithdrawDialog::bodyText() const
{
    return m_body->text();
}

// Without localizations the present texts stay, which during construction means empty ones.
void WizardWithdrawDialog::retranslate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!texts)
        return;
    m_title->setText(texts->wizardFinalWithdrawDialogTitle());
    m_body->setText(texts->wizardFinalWithdrawDialogBody());
    m_keep->setText(texts->wizardFinalWithdrawKeep());
    m_keep->setAccessibleName(texts->wizardFinalWithdrawKeep());
    m_confirm->setText(texts->wizardFinalWithdrawConfirm());
    m_confirm->setAccessibleName(texts->wizardFinalWithdrawConfirm());
    setAccessibleName(texts->wizardFinalWithdrawDialogTitle());
}
