#pragma once

#include "services/api/personal_data_update.h"
#include "services/net/service_answer.h"
#include "services/verification/verifizierung_record.h"

#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The member's verification record for the profile dialog's third tab: the record read into
// its value type, the four stage saves, the benefits-notice upload and the stored landline.
// Each operation answers its value or the failure: a refusal (a "success" that is not the JSON
// value true) with the server's "message", a network failure, an open breaker, an undecodable
// body or an answer of the wrong shape. The answers come from VerificationApi (a test or the
// gallery puts canned ones in place).
class VerificationService
{
public:
    using Json = nlohmann::ordered_json;

    static VerificationService &instance();

    QCoro::Task<ServiceAnswer<VerifizierungRecord>> load();
    QCoro::Task<ServiceAnswer<void>> savePersonalData(PersonalDataUpdate fields);
    QCoro::Task<ServiceAnswer<void>> saveFinanzielleSituation(QString code);
    QCoro::Task<ServiceAnswer<void>> saveZahlungsdaten(QString methode, std::optional<int> tag);
    QCoro::Task<ServiceAnswer<void>> saveMitgliedschaftsbeginn(QString option,
                                                               std::optional<QString> datum);
    QCoro::Task<ServiceAnswer<void>> uploadLeistungsbescheid(QString path);
    // The landline stored in the profile ("telefon_fix"); the empty text when the profile has
    // none. A refused profile answer is a refusal.
    QCoro::Task<ServiceAnswer<QString>> loadLandline(QString mitgliedernummer);

    // The reading of a save's answer: done, or refused with the server's "message".
    static ServiceAnswer<void> saveAnswer(const Json &answer);

private:
    VerificationService() = default;
};
