#include "widgets/chat/chat_attachment_sheet.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/material_icons.h"

#include <QPushButton>
#include <QVBoxLayout>

ChatAttachmentSheet::ChatAttachmentSheet(QWidget *parent)
    : AppDialog(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_documents = new QPushButton(this);
    m_documents->setIcon(
        MaterialIcons::icon(QStringLiteral("attach_file"), QColor(0x5E, 0x35, 0xB1)));
    m_documents->setFlat(true);
    m_documents->setMinimumHeight(48);
    m_documents->setStyleSheet(QStringLiteral("text-align: left; padding-left: 12px;"));
    connect(m_documents, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(m_documents);
    retranslate();
}

void ChatAttachmentSheet::retranslate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    m_documents->setText(texts ? texts->documents() : QStringLiteral("Dokumente"));
    m_documents->setAccessibleName(m_documents->text());
}
