#pragma once

#include "services/tickets/ticket_attachment.h"
#include "services/tickets/ticket_comment.h"
#include "services/tickets/ticket_comments_response.h"
#include "services/tickets/ticket_list_response.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// What the ticket views ask of the ticket client. The real one is TicketServiceCalls; the
// gallery and the benchmarks put canned answers in place so they can show every state without
// a server.
class TicketCalls
{
public:
    virtual ~TicketCalls() = default;

    virtual QCoro::Task<std::optional<TicketListResponse>>
    getMyTickets(QString mitgliedernummer) = 0;
    virtual QCoro::Task<std::optional<TicketCommentsResponse>> getComments(QString mitgliedernummer,
                                                                           qint64 ticketId) = 0;
    virtual QCoro::Task<std::optional<TicketComment>>
    addComment(QString comment, QString mitgliedernummer, qint64 ticketId) = 0;
    virtual QCoro::Task<std::optional<TicketAttachment>> uploadAttachment(QString filePath,
                                                                          qint64 ticketId) = 0;
    virtual QString downloadUrl(qint64 attachmentId) = 0;

    // The stand-in put in place (Swappable), else TicketServiceCalls.
    static TicketCalls &instance();
};
