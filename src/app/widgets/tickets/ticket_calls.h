#pragma once

#include "services/tickets/ticket_attachment.h"
#include "services/tickets/ticket_comment.h"
#include "services/tickets/ticket_comments_response.h"
#include "services/tickets/ticket_list_response.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

// What the ticket views ask of the ticket client. The app uses TicketService; the gallery
// hands in canned answers so it can show every state without a server.
struct TicketCalls
{
    std::function<QCoro::Task<std::optional<TicketListResponse>>(QString mitgliedernummer)>
        getMyTickets;
    std::function<QCoro::Task<std::optional<TicketCommentsResponse>>(QString mitgliedernummer,
                                                                     qint64 ticketId)>
        getComments;
    std::function<QCoro::Task<std::optional<TicketComment>>(
        QString comment, QString mitgliedernummer, qint64 ticketId)>
        addComment;
    std::function<QCoro::Task<std::optional<TicketAttachment>>(QString filePath, qint64 ticketId)>
        uploadAttachment;
    std::function<QString(qint64 attachmentId)> downloadUrl;

    // Every call through the TicketService singleton.
    static TicketCalls service();
};
