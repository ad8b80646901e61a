#pragma once

#include <QStringView>

#include <optional>

// The server's age verdict on a birth date.
enum class WizardAgeStatus {
    ok,       // "ok": 18 or older
    minor,    // "minor": 16 or 17
    tooYoung, // "too_young": under 16
};

// The verdict of a wire name; nothing for any other text.
std::optional<WizardAgeStatus> wizardAgeStatusFromName(QStringView name);
