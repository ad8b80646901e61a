#pragma once

#include "services/wizard/wizard_bescheid_file.h"
#include "services/wizard/wizard_check_age_result.h"
#include "services/wizard/wizard_finalize_result.h"
#include "services/wizard/wizard_start_result.h"
#include "services/wizard/wizard_state.h"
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

    // The readers of accepted answers (HTTP status and "success" already judged by the
    // service).
    // start: "anonymous_id" and "current_step" are required texts; an unknown step is the intro.
    static WizardStartResult startResult(const Json &answer);
    // get_state: "current_step" kept as sent, "data" an object when present, the notices under
    // "leistungsbescheid_files".
    static WizardState state(const Json &answer);
    // check_age: nothing when "status" is absent or no known verdict. A duplicate counts only
    // when its "found" is the boolean true.
    static std::optional<WizardCheckAgeResult> checkAgeResult(const Json &answer);
    // finalize: "mitgliedernummer", "status" (texts) and "user_id" (a number) are required.
    static WizardFinalizeResult finalizeResult(const Json &answer);
    // upload_leistungsbescheid: every notice under "files"; "file" and "total_bytes" are only
    // checked for their types.
    static QList<WizardBescheidFile> uploadedFiles(const Json &answer);

    // The readers of refusals, lenient: they never throw.
    // The text "code" of a failure answer; anything else gives nothing.
    static std::optional<QString> failureCode(const Json &answer);
    // A failure answer's "message" in text form: a text as it is, any other value as JSON.
    static std::optional<QString> failureMessage(const Json &answer);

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
