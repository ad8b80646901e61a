#pragma once

#include "services/appointments/termin.h"

#include <QList>

#include <nlohmann/json.hpp>

// Reads of the member's appointments answer (TerminService::getMyTermine), for the page and the
// dashboard.
class TermineAnswer
{
public:
    using Json = nlohmann::ordered_json;

    // Whether the answer is a list of appointments at all: it carries a "termine" list, or it is
    // marked "success": true (then a missing or null list means none). Anything else, such as
    // an error body {"error": …}, is a failed load, never an empty list.
    static bool isList(const Json &answer);
    // "pending_count" as a whole number or a text holding one; anything else is 0.
    static int pendingCount(const Json &answer);
    // "termine" in the server's order (absent or null: none). Throws std::runtime_error when it
    // is not a list or one element is unreadable (Termin::fromJson).
    static QList<Termin> termine(const Json &answer);
};
