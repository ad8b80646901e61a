#pragma once

#include "services/wizard/wizard_bescheid_file.h"
#include "services/wizard/wizard_status_probe.h"

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// Reads of the registration endpoints' answers, strict about types: a key with the wrong type,
// or a required key that is missing, throws std::runtime_error. Null counts as absent.
class WizardAnswers
{
public:
    using Json = nlohmann::ordered_json;

    // A check_status answer. Nothing when "success" is not the boolean true; throws when a key
    // has the wrong type or a stage record lacks its number.
    static std::optional<WizardStatusProbe> statusProbe(const Json &answer);
    // A file record: "id" is required; the other keys are not kept but must have their types.
    static WizardBescheidFile file(const Json &object);
    // The object items of an optional list of file records; other items are skipped.
    static QList<WizardBescheidFile> files(const Json &object, const char *key);

    // The value under `key`, or nullptr when it is absent or null.
    static const Json *member(const Json &object, const char *key);
    static std::optional<QString> optionalText(const Json &object, const char *key);
    static QString requiredText(const Json &object, const char *key);
    // Only checks the type.
    static void optionalNumber(const Json &object, const char *key);
    static const Json *optionalList(const Json &object, const char *key);
    // The JSON boolean true; anything else (absent, "true", 1) is false.
    static bool isTrue(const Json &object, const char *key);

    [[noreturn]] static void wrongType(const char *key);
    [[noreturn]] static void missing(const char *key);
};
