#pragma once

#include "services/wizard/wizard_finalize_result.h"

#include <QString>

#include <optional>

// The outcome of submitting the application: the result exactly on success, otherwise the
// server's failure code when it sent one ("too_many_withdrawals").
struct WizardFinalizeOutcome
{
    std::optional<WizardFinalizeResult> result;
    std::optional<QString> code;

    static WizardFinalizeOutcome success(WizardFinalizeResult result)
    {
        return {std::move(result), std::nullopt};
    }
    static WizardFinalizeOutcome failure(std::optional<QString> code = std::nullopt)
    {
        return {std::nullopt, std::move(code)};
    }
};
