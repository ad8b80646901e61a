/*
 * Lays out a bell header, one or two notification rows and a close button, and fills in their
 * words in a separate step. The constructor makes the labels empty and ends with retranslate(),
 * which supplies the wording and can run again when the language changes. Both rows come from
 * entry(), which hands its labels back through reference parameters, so that the constructor can
 * style them and retranslate() can reach them later. Whether the fee row exists is settled at
 * construction.
 */
#include "screens/dashboard/dashboard_notifications_dialog.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DashboardNotificationsDialog::DashboardNotificationsDialog(bool showFeeDue, QWidget *parent)
    : AppDialog(parent)
    , m_showFeeDue(showFeeDue)
{
    setObjectName(QStringLiteral("DashboardNotificationsDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    auto *bell = new QLabel(this);
    bell->setPixmap(MaterialIcons::pixmap(QStringLiteral("notifications"),
                                          QColor::fromRgb(Theme::accentBlue), 24,
                                          devicePixelRatioF()));
    m_title = PlainText::label(QString(), this);
    m_title->setFont(Theme::font(1.25, QFont::Bold));
    header->addWidget(bell);
    header->addWidget(m_title, 1);
    column->addLayout(header);

    column->addWidget(entry(QStringLiteral("info"), m_welcomeTitle, m_welcomeText, m_welcomeWhen));
    // This has to follow the entry() call above, since m_welcomeWhen is null until entry() assigns
    // it.
    m_welcomeWhen->setStyleSheet(QStringLiteral("color: #616161;"));
    m_welcomeWhen->setFont(Theme::font(0.8, QFont::Normal));
    // Without the fee row its three label pointers stay null, and retranslate() relies on that.
    if (m_showFeeDue) {
        auto *divider = new QFrame(this);
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
        column->addWidget(divider);
        column->addWidget(entry(QStringLiteral("euro"), m_feeTitle, m_feeText, m_feeBadge));
        m_feeBadge->setStyleSheet(QStringLiteral("color: #C62828;"));
        m_feeBadge->setFont(Theme::font(0.8, QFont::Bold));
    }

    m_close = new QPushButton(this);
    Theme::styleButton(m_close, Theme::ButtonRole::Text);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(m_close, 0, Qt::AlignRight);
    // Runs last because retranslate() uses the title, the welcome labels and the close button
    // without testing them for null.
    retranslate();
}

// The labels are returned by reference to pointer, so the caller's members are set by the time the
// row comes back. The row owns the labels as their parent, so they must not be used after the row
// is deleted.
QWidget *DashboardNotificationsDialog::entry(const QString &icon, QLabel *&title, QLabel *&text,
                                             QLabel *&trailing)
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *iconLabel = new QLabel(row);
    iconLabel->setPixmap(
        MaterialIcons::pixmap(icon, QColor::fromRgb(Theme::accentBlue), 24, devicePixelRatioF()));
    layout->addWidget(iconLabel, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    title = PlainText::label(QString(), row);
    title->setFont(Theme::font(1.0, QFont::Bold));
    text = PlainText::label(QString(), row);
    text->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(text);
    layout->addLayout(texts, 1);
    trailing = PlainText::label(QString(), row);
    layout->addWidget(trailing, 0, Qt::AlignTop);
    return row;
}

void DashboardNotificationsDialog::retranslate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!texts)
        return;
    m_title->setText(texts->notifications());
    m_welcomeTitle->setText(texts->welcomeToKVR());
    m_welcomeText->setText(texts->accountCreatedSuccessfully());
    m_welcomeWhen->setText(texts->today());
    // One test stands for all three fee labels, because entry() sets them together.
    if (m_feeTitle) {
        m_feeTitle->setText(texts->membershipFeeDue());
        m_feeText->setText(texts->pleaseTransferAnnualFee());
        m_feeBadge->setText(texts->newBadge());
    }
    m_close->setText(texts->close());
    m_close->setAccessibleName(texts->close());
}
