#pragma once

#include "services/tickets/ticket.h"

#include <QCoroTask>
#include <QString>

class QWidget;

// Pushes the ticket's full-screen details page onto the navigator that holds `context` and
// completes once the page is closed. The page never closes with a value, so the result is
// always false; callers reload their ticket list afterwards.
QCoro::Task<bool> showTicketDetailsDialog(QWidget *context, Ticket ticket,
                                          QString mitgliedernummer);
