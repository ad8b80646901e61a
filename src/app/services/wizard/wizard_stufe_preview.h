#pragma once

#include "services/wizard/wizard_data.h"
#include "services/wizard/wizard_stage_answers.h"
#include "services/wizard/wizard_stufe_status.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

class AppLocalizations;

// One line of a stage's preview in the review sheet: a label and the value saved for it (an
// empty value is drawn as a dash).
struct WizardPreviewEntry
{
    QString label;
    QString value;

    bool operator==(const WizardPreviewEntry &other) const = default;
};

// What the review sheet shows of the answers an applicant saved for a stage, and the formats
// it shows them in. The sheet's own formats, not the stages' localized dates: the board reads
// the same numbers the applicant does.
class WizardStufePreview
{
public:
    using Json = nlohmann::ordered_json;

    // The entries of `stufe` from the saved answers `data` (the get_state "data" object) and
    // the stage records; `mitgliedernummer` gives the member e-mail address.
    static QList<WizardPreviewEntry> entriesFor(int stufe, const Json &data,
                                                const QList<WizardStufeStatus> &stufen,
                                                const QString &mitgliedernummer,
                                                const AppLocalizations &texts);
    static QList<WizardPreviewEntry> entriesFor(int stufe, const WizardData &data,
                                                const QList<WizardStufeStatus> &stufen,
                                                const QString &mitgliedernummer,
                                                const AppLocalizations &texts)
    {
        return entriesFor(stufe, data.answers, stufen, mitgliedernummer, texts);
    }

    // A saved value as text, trimmed: a text as it is, a number written out, nothing (empty)
    // for an absent key or null.
    static QString valueText(const Json &data, const char *key);
    // The financial situation saved is one of the benefits that exempt from the fee.
    static bool isBeitragsfrei(const Json &data);
    static bool isBeitragsfrei(const WizardData &data) { return isBeitragsfrei(data.answers); }
    static bool isBeitragsfrei(const WizardStageAnswers &saved)
    {
        return isBeitragsfrei(saved.json());
    }
    // The member number without its first letter, "@" and the member mail domain; nothing for
    // a member number shorter than two characters.
    static std::optional<QString> derivedEmail(const QString &mitgliedernummer);
    // "dd.MM.yyyy" for an ISO-8601 date text; other texts unchanged, empty stays empty.
    static QString fmtBirthdate(const QString &text);
    // "dd.MM.yyyy HH:mm:ss" in local time.
    static QString fmtDateTime(const QDateTime &moment);
};
