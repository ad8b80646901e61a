#pragma once

#include "services/appointments/termin.h"

#include <QList>

// The member's appointments as one load answers them (TermineAnswer::read).
struct TermineList
{
    QList<Termin> termine;
    // The appointments awaiting the member's answer, as the server counts them.
    int pendingCount = 0;
};
