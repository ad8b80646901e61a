#pragma once

#include "services/updates/update_info.h"

#include <optional>

// What an update check came to. A failed check is told apart from "no newer release", so a
// check the user started never reports "up to date" when it could not ask.
struct UpdateCheck
{
    enum class Outcome { UpdateAvailable, UpToDate, Failed };

    Outcome outcome = Outcome::Failed;
    std::optional<UpdateInfo> info; // set with UpdateAvailable
};
