#pragma once

#include "services/tickets/ticket_attachment.h"

#include <QAbstractButton>

// One attachment of a ticket: the file type's icon on a tinted circle, the name, a line with
// the extension, the size and the upload time, and a download mark. Pressing it opens the
// attachment.
class TicketAttachmentRow : public QAbstractButton
{
    Q_OBJECT
public:
    explicit TicketAttachmentRow(TicketAttachment attachment, QWidget *parent = nullptr);

    const TicketAttachment &attachment() const { return m_attachment; }
    // "PDF · 1.5KB · 09.03.2025 10:05"
    QString detailText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TicketAttachment m_attachment;
};
