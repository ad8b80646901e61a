#pragma once

#include <QString>

#include <optional>

// What a stage save or the notice upload answers: accepted only with "success" the JSON value
// true; a refusal carries the server's "message" when it gave one.
struct VerificationSaveAnswer
{
    bool success = false;
    std::optional<QString> message;
};
