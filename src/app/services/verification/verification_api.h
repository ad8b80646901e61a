#pragma once

#include "services/api/personal_data_update.h"

#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The REST calls behind the member's verification record (VerificationService), so the
// verification tab can be driven by a test, the gallery or a benchmark without a server. Each
// answers the decoded object whatever the HTTP status and throws when there is no answer. The
// real one is ApiVerificationApi, through ApiService.
class VerificationApi
{
public:
    using Json = nlohmann::ordered_json;

    virtual ~VerificationApi() = default;

    virtual QCoro::Task<Json> getMyVerifizierung() = 0;
    virtual QCoro::Task<Json> updatePersonalData(PersonalDataUpdate fields) = 0;
    virtual QCoro::Task<Json> updateFinanzielleSituation(QString code) = 0;
    virtual QCoro::Task<Json> updateZahlungsdaten(QString methode, std::optional<int> tag) = 0;
    virtual QCoro::Task<Json> updateMitgliedschaftsbeginn(QString option,
                                                          std::optional<QString> datum) = 0;
    virtual QCoro::Task<Json> uploadLeistungsbescheid(QString path) = 0;
    virtual QCoro::Task<Json> getProfile(QString mitgliedernummer) = 0;

    // The stand-in a test or the gallery put in place (Swappable), else ApiVerificationApi.
    static VerificationApi &instance();
};
