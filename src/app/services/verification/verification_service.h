#pragma once

#include "services/api/personal_data_update.h"
#include "services/records/record_answer.h"
#include "services/verification/verification_save_answer.h"
#include "services/verification/verifizierung_record.h"

#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

// The member's verification record for the profile dialog's third tab: the record read into
// its value type, the four stage saves, the benefits-notice upload and the stored landline.
// Network failures, an open breaker, an undecodable body and an answer of the wrong shape
// reach the caller as exceptions; a refusal is an answer.
class VerificationService
{
public:
    using Json = nlohmann::ordered_json;

    // Where the answers come from: ApiService by default; the gallery gives fixed ones.
    struct Source
    {
        std::function<QCoro::Task<Json>()> getMyVerifizierung;
        std::function<QCoro::Task<Json>(PersonalDataUpdate)> updatePersonalData;
        std::function<QCoro::Task<Json>(QString)> updateFinanzielleSituation;
        std::function<QCoro::Task<Json>(QString, std::optional<int>)> updateZahlungsdaten;
        std::function<QCoro::Task<Json>(QString, std::optional<QString>)>
            updateMitgliedschaftsbeginn;
        std::function<QCoro::Task<Json>(QString)> uploadLeistungsbescheid;
        std::function<QCoro::Task<Json>(QString)> getProfile;

        static Source api();
    };

    static VerificationService &instance();

    QCoro::Task<RecordAnswer<VerifizierungRecord>> load();
    QCoro::Task<VerificationSaveAnswer> savePersonalData(PersonalDataUpdate fields);
    QCoro::Task<VerificationSaveAnswer> saveFinanzielleSituation(QString code);
    QCoro::Task<VerificationSaveAnswer> saveZahlungsdaten(QString methode, std::optional<int> tag);
    QCoro::Task<VerificationSaveAnswer> saveMitgliedschaftsbeginn(QString option,
                                                                  std::optional<QString> datum);
    QCoro::Task<VerificationSaveAnswer> uploadLeistungsbescheid(QString path);
    // The landline stored in the profile ("telefon_fix"); the empty text when the profile has
    // none. A refused profile answer is a refusal.
    QCoro::Task<RecordAnswer<QString>> loadLandline(QString mitgliedernummer);

    void setSource(Source source);
    // Back to ApiService.
    static void resetForTests();

    // The reading of a save's answer.
    static VerificationSaveAnswer saveAnswer(const Json &answer);

private:
    VerificationService();

    Source m_source;
};
