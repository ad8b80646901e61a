#pragma once

#include "services/wizard/wizard_bescheid_file.h"
#include "services/wizard/wizard_stage_answers.h"
#include "services/wizard/wizard_state.h"

#include <QDate>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The application's saved answers as the wizard hands them to its stage pages: the "data"
// object of get_state and the benefits notices uploaded so far. A page reads only its own keys.
struct WizardData
{
    using Json = nlohmann::ordered_json;

    Json answers = Json::object();
    QList<WizardBescheidFile> leistungsbescheidFiles;

    // A copy of a get_state answer's data and notices.
    static WizardData fromState(const WizardState &state);

    // Lays what a stage saved over the answers known so far (keys it saved replace old values).
    void merge(const Json &saved);
    void merge(const WizardStageAnswers &saved) { merge(saved.json()); }

    // The value under `key`, or nullptr when it is absent or null.
    const Json *value(const char *key) const;
    // A value is saved under `key` (absent and null are not).
    bool has(const char *key) const { return value(key) != nullptr; }
    // A text value; nothing for any other type.
    std::optional<QString> text(const char *key) const;
    // What a text field shows of a saved value: a text as it is, a number written out (a
    // postcode saved as 10115); nothing for any other type.
    std::optional<QString> fieldText(const char *key) const;
    // A non-empty text that reads as an ISO-8601 date or date and time ("2009-03-05",
    // "2009-03-05T00:00:00"); nothing otherwise.
    std::optional<QDate> date(const char *key) const;

    // The saved acceptance of a document stage under `key` (WizardAcceptance).
    bool isAccepted(const QString &key) const;

    // The financial situation is one of the benefits that exempt from the fee
    // (WizardFinancialSituation::feeExemptCodes).
    bool isBeitragsfrei() const;
};
