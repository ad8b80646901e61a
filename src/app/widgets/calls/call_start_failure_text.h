#pragma once

#include "services/calls/call_start_failure.h"

#include <QString>

#include <optional>

class AppLocalizations;

// The notice for a call that could not start or be accepted, by the failure the call engine
// recorded: the two microphone texts, "no connection" for missing relay servers, and the
// general start error for anything else or nothing recorded.
QString callStartFailureText(const AppLocalizations *texts,
                             std::optional<CallStartFailure> failure);
