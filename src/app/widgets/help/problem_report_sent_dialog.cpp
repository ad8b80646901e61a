#include "widgets/help/problem_report_sent_dialog.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ProblemReportSentDialog::ProblemReportSentDialog(QWidget *parent)
    : AppDialog(parent)
{
    setObjectName(QStringLiteral("ProblemReportSentDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto *titleRow = new QHBoxLayout();
    titleRow->setSpacing(10);
    auto *check = new QLabel();
    check->setPixmap(MaterialIcons::pixmap(QStringLiteral("check_circle"),
                                           QColor(Theme::successGreen), 28, devicePixelRatioF()));
    titleRow->addWidget(check);
    m_title = new QLabel();
    m_title->setFont(Theme::font(1.4, QFont::Bold));
    titleRow->addWidget(m_title, 1);
    column->addLayout(titleRow);
    m_body = new QLabel();
    m_body->setWordWrap(true);
    m_body->setMinimumWidth(260);
    column->addWidget(m_body);
    m_close = new QPushButton();
    Theme::styleButton(m_close, Theme::ButtonRole::Text);
    m_close->setDefault(true);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(m_close, 0, Qt::AlignTrailing);
    retranslate();
}

void ProblemReportSentDialog::retranslate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!texts)
        return;
    m_title->setText(texts->tovikProblemReportSentTitle());
    m_body->setText(texts->tovikProblemReportSentBody());
    m_close->setText(texts->tovikProblemReportSentClose());
}

QString ProblemReportSentDialog::titleText() const
{
    return m_title->text();
}

QString ProblemReportSentDialog::bodyText() const
{
    return m_body->text();
}
