#pragma once

#include "services/wizard/wizard_bescheid_file.h"

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The answer of get_state: the application's saved answers as the server keeps them.
struct WizardState
{
    // "current_step" as received (any value).
    nlohmann::ordered_json currentStep;
    std::optional<QString> mitgliedernummer;
    // The saved answers: an object, empty when the server sent none.
    nlohmann::ordered_json data = nlohmann::ordered_json::object();
    QList<WizardBescheidFile> leistungsbescheidFiles;
};
