#pragma once

#include "services/verification/verification_api.h"

#include <QList>
#include <QStringList>

#include <optional>

// Stands in for the verification record's REST calls (VerificationApi) while it lives. The
// record and the profile answer the objects set for them, every save and the upload answer
// `saved`, each read when the call is made; a call with none never answers. Every call is
// recorded, the personal data saved too.
class FakeVerificationApi : public VerificationApi
{
public:
    FakeVerificationApi();
    ~FakeVerificationApi() override;

    QCoro::Task<Json> getMyVerifizierung() override;
    QCoro::Task<Json> updatePersonalData(PersonalDataUpdate fields) override;
    QCoro::Task<Json> updateFinanzielleSituation(QString code) override;
    QCoro::Task<Json> updateZahlungsdaten(QString methode, std::optional<int> tag) override;
    QCoro::Task<Json> updateMitgliedschaftsbeginn(QString option,
                                                  std::optional<QString> datum) override;
    QCoro::Task<Json> uploadLeistungsbescheid(QString path) override;
    QCoro::Task<Json> getProfile(QString mitgliedernummer) override;

    std::optional<Json> record;
    std::optional<Json> saved = Json{{"success", true}};
    std::optional<Json> profile;

    // The operation's name and its arguments, one text each: "updateZahlungsdaten lastschrift 15".
    QStringList calls;
    QList<PersonalDataUpdate> personalData;
};
