/*
 * Offers a single clickable entry, an icon beside a title and a subtitle, and closes the dialog as
 * accepted when it is clicked. The constructor builds the entry with empty labels and then calls
 * retranslate(), which needs both labels to exist and can run again later to replace the texts.
 */
#include "widgets/wizard/wizard_attachment_sheet.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/rounded_panel.h"
#include "widgets/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

WizardAttachmentSheet::WizardAttachmentSheet(QWidget *parent)
    : AppDialog(parent)
{
    setObjectName(QStringLiteral("WizardAttachmentSheet"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_entry = new RoundedPanel();
    m_entry->setObjectName(QStringLiteral("documentsEntry"));
    m_entry->setClickable(true);
    m_entry->setFill(Theme::scheme().surfaceVariant);
    auto *row = new QHBoxLayout(m_entry);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(16);
    auto *icon = new QLabel();
    icon->setPixmap(MaterialIcons::pixmap(QStringLiteral("folder_open"),
                                          QColor::fromRgb(Theme::accentBlue), 28));
    row->addWidget(icon);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    m_title = new QLabel();
    // Plain text keeps Qt from detecting markup in a translated string and rendering it as rich
    // text.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(Theme::font(1.1, QFont::DemiBold));
    texts->addWidget(m_title);
    m_subtitle = new QLabel();
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setWordWrap(true);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    layout->addWidget(m_entry);
    // The accepted result is the whole answer: the sheet stores no selection of its own.
    connect(m_entry, &RoundedPanel::clicked, this, &QDialog::accept);
    retranslate();
}

void WizardAttachmentSheet::retranslate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!texts)
        return;
    m_title->setText(texts->documents());
    m_subtitle->setText(texts->wizardStufe3UploadHint());
    // The visible words sit in child labels, so the clickable panel is given its own name for
    // assistive tools.
    m_entry->setAccessibleName(texts->documents());
}
