#include "widgets/tickets/ticket_documents_tab.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/load_state_view.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/theme.h"
#include "widgets/tickets/ticket_attachment_row.h"
#include "widgets/tickets/ticket_empty_face.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

TicketDocumentsTab::TicketDocumentsTab(QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("ticketDocumentsHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(
        QStringLiteral("#ticketDocumentsHeader { border-bottom: 1px solid #E0E0E0; }"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 10, 16, 10);
    m_countLabel = new QLabel(header);
    m_countLabel->setFont(Theme::font(1.0, QFont::Bold));
    row->addWidget(m_countLabel, 1);
    m_upload = new QPushButton(header);
    m_upload->setObjectName(QStringLiteral("ticketUpload"));
    m_upload->setCursor(Qt::PointingHandCursor);
    m_upload->setIcon(MaterialIcons::icon(QStringLiteral("upload"), Qt::white, 18));
    m_upload->setStyleSheet(QStringLiteral(
        "#ticketUpload { background: #1976D2; color: white; border: none; border-radius: 8px; "
        "padding: 8px 14px; }"
        "#ticketUpload:hover { background: #1565C0; }"));
    connect(m_upload, &QPushButton::clicked, this, &TicketDocumentsTab::uploadRequested);
    row->addWidget(m_upload);
    column->addWidget(header);

    m_faces = new QStackedWidget(this);
    auto *scroll = new QScrollArea(m_faces);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listContent = new QWidget(scroll);
    m_listLayout = new QVBoxLayout(m_listContent);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(0);
    m_listLayout->addStretch();
    scroll->setWidget(m_listContent);
    m_faces->addWidget(scroll);
    m_empty = new TicketEmptyFace(QStringLiteral("folder_open"), this);
    m_faces->addWidget(m_empty);

    m_state = new LoadStateView(m_faces, this);
    connect(m_state, &LoadStateView::retryRequested, this, &TicketDocumentsTab::retryRequested);
    column->addWidget(m_state, 1);
    retranslate();
}

void TicketDocumentsTab::retranslate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!texts)
        return;
    m_countLabel->setText(texts->documentsCount(m_count));
    m_upload->setText(texts->upload());
    m_empty->setTexts(texts->noDocuments(), texts->allowedFormats());
}

void TicketDocumentsTab::showLoading()
{
    m_state->showLoading();
}

void TicketDocumentsTab::showFailed()
{
    m_state->showLoadFailed();
}

void TicketDocumentsTab::setAttachments(const QList<TicketAttachment> &attachments)
{
    qDeleteAll(m_rows);
    m_rows.clear();
    qDeleteAll(m_dividers);
    m_dividers.clear();
    for (const TicketAttachment &attachment : attachments) {
        if (!m_rows.isEmpty()) {
            auto *divider = new QFrame(m_listContent);
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: #EEEEEE;"));
            m_listLayout->insertWidget(m_listLayout->count() - 1, divider);
            m_dividers.append(divider);
        }
        auto *row = new TicketAttachmentRow(attachment, m_listContent);
        connect(row, &TicketAttachmentRow::clicked, this,
                [this, row] { Q_EMIT openRequested(row->attachment()); });
        m_listLayout->insertWidget(m_listLayout->count() - 1, row);
        m_rows.append(row);
    }
    m_count = int(attachments.size());
    m_faces->setCurrentIndex(m_rows.isEmpty() ? 1 : 0);
    m_state->showContent();
    retranslate();
}

TicketDocumentsTab::Face TicketDocumentsTab::face() const
{
    switch (m_state->state()) {
    case LoadStateView::State::Loading:
        return Face::Loading;
    case LoadStateView::State::Error:
        return Face::Error;
    case LoadStateView::State::Content:
        break;
    }
    return m_faces->currentWidget() == m_empty ? Face::Empty : Face::Documents;
}

QString TicketDocumentsTab::countText() const
{
    return m_countLabel->text();
}
