#include "widgets/tickets/show_ticket_details_dialog.h"

#include "widgets/kit/navigator.h"
#include "widgets/kit/route_closed.h"
#include "widgets/tickets/member_ticket_details_dialog.h"

QCoro::Task<bool> showTicketDetailsDialog(QWidget *context, Ticket ticket, QString mitgliedernummer)
{
    Navigator *navigator = Navigator::of(context);
    if (!navigator)
        co_return false;
    auto *page = new MemberTicketDetailsDialog(std::move(ticket), std::move(mitgliedernummer));
    navigator->push(page);
    co_await RouteClosed::wait(page);
    co_return false;
}
