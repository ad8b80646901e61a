#pragma once

#include "services/calls/call_start_failure.h"

#include <optional>

// A call the member asked for that did not come about: an outgoing start or the accept of an
// incoming offer that failed on the call engine's side. A start or an accept that the member,
// the other side or the end of the session abandoned is no failure.
struct CallFailure
{
    enum class Stage { start, accept };

    qint64 conversationId = 0;
    Stage stage = Stage::start;
    // What the engine found (a refused or missing microphone, no relay); nothing when it found
    // nothing more specific.
    std::optional<CallStartFailure> reason;
};
