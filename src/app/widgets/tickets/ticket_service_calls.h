#pragma once

#include "widgets/tickets/ticket_calls.h"

// The ticket views' calls through the TicketService singleton. The gallery and the benchmarks
// derive from it to answer some calls themselves.
class TicketServiceCalls : public TicketCalls
{
public:
    QCoro::Task<std::optional<TicketListResponse>> getMyTickets(QString mitgliedernummer) override;
    QCoro::Task<std::optional<TicketCommentsResponse>> getComments(QString mitgliedernummer,
                                                                   qint64 ticketId) override;
    QCoro::Task<std::optional<TicketComment>> addComment(QString comment, QString mitgliedernummer,
                                                         qint64 ticketId) override;
    QCoro::Task<std::optional<TicketAttachment>> uploadAttachment(QString filePath,
                                                                  qint64 ticketId) override;
    QString downloadUrl(qint64 attachmentId) override;
};
