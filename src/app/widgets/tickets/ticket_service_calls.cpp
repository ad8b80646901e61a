#include "widgets/tickets/ticket_service_calls.h"

#include "services/tickets/ticket_service.h"
#include "utils/swappable.h"

TicketCalls &TicketCalls::instance()
{
    static TicketServiceCalls real;
    TicketCalls *standIn = Swappable::standIn<TicketCalls>();
    return standIn ? *standIn : real;
}

QCoro::Task<std::optional<TicketListResponse>>
TicketServiceCalls::getMyTickets(QString mitgliedernummer)
{
    return TicketService::instance().getMyTickets(std::move(mitgliedernummer));
}

QCoro::Task<std::optional<TicketCommentsResponse>>
TicketServiceCalls::getComments(QString mitgliedernummer, qint64 ticketId)
{
    return TicketService::instance().getComments(std::move(mitgliedernummer), ticketId);
}

QCoro::Task<std::optional<TicketComment>>
TicketServiceCalls::addComment(QString comment, QString mitgliedernummer, qint64 ticketId)
{
    return TicketService::instance().addComment(std::move(comment), std::move(mitgliedernummer),
                                                ticketId);
}

QCoro::Task<std::optional<TicketAttachment>> TicketServiceCalls::uploadAttachment(QString filePath,
                                                                                  qint64 ticketId)
{
    return TicketService::instance().uploadAttachment(std::move(filePath), ticketId);
}

QString TicketServiceCalls::downloadUrl(qint64 attachmentId)
{
    return TicketService::instance().getAttachmentDownloadUrl(attachmentId);
}
