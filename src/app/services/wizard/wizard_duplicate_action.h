#pragma once

#include <QStringView>

#include <optional>

// What the applicant is told when a person with the same name and birth date is already known.
enum class WizardDuplicateAction {
    login,               // "login": an active account exists
    pending,             // "pending": an application is under review
    recentlyWithdrawn,   // "recently_withdrawn"
    previouslyWithdrawn, // "previously_withdrawn"
    callUs,              // "call_us"
};

// The action of a wire name; nothing for any other text.
std::optional<WizardDuplicateAction> wizardDuplicateActionFromName(QStringView name);
