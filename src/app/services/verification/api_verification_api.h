#pragma once

#include "services/verification/verification_api.h"

// The verification record's REST calls through the ApiService singleton.
class ApiVerificationApi : public VerificationApi
{
public:
    QCoro::Task<Json> getMyVerifizierung() override;
    QCoro::Task<Json> updatePersonalData(PersonalDataUpdate fields) override;
    QCoro::Task<Json> updateFinanzielleSituation(QString code) override;
    QCoro::Task<Json> updateZahlungsdaten(QString methode, std::optional<int> tag) override;
    QCoro::Task<Json> updateMitgliedschaftsbeginn(QString option,
                                                  std::optional<QString> datum) override;
    QCoro::Task<Json> uploadLeistungsbescheid(QString path) override;
    QCoro::Task<Json> getProfile(QString mitgliedernummer) override;
};
