#include "widgets/tickets/ticket_calls.h"

#include "services/tickets/ticket_service.h"

TicketCalls TicketCalls::service()
{
    TicketCalls calls;
    calls.getMyTickets = [](QString mitgliedernummer) {
        return TicketService::instance().getMyTickets(std::move(mitgliedernummer));
    };
    calls.getComments = [](QString mitgliedernummer, qint64 ticketId) {
        return TicketService::instance().getComments(std::move(mitgliedernummer), ticketId);
    };
    calls.addComment = [](QString comment, QString mitgliedernummer, qint64 ticketId) {
        return TicketService::instance().addComment(std::move(comment), std::move(mitgliedernummer),
                                                    ticketId);
    };
    calls.uploadAttachment = [](QString filePath, qint64 ticketId) {
        return TicketService::instance().uploadAttachment(std::move(filePath), ticketId);
    };
    calls.downloadUrl = [](qint64 attachmentId) {
        return TicketService::instance().getAttachmentDownloadUrl(attachmentId);
    };
    return calls;
}
