#pragma once

#include "services/appointments/termin.h"
#include "services/appointments/termine_list.h"
#include "services/net/service_answer.h"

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

    // The whole load as a service answers it. A "success" that is present and not true is a
    // refusal (its raw text the server's "message", else "success is false"); an answer that is
    // no list is one too (its "message" or "error", else "no list of appointments"); neither
    // refusal carries a message for the page. Throws as termine() does.
    static ServiceAnswer<TermineList> read(const Json &answer);
    // A member's answer to an appointment: done only when "success" is the JSON boolean true,
    // else a refusal with the server's non-empty "message".
    static ServiceAnswer<void> readResponse(const Json &answer);
};
