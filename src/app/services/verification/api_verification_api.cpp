#include "services/verification/api_verification_api.h"

#include "services/api/api_service.h"
#include "utils/swappable.h"

VerificationApi &VerificationApi::instance()
{
    static ApiVerificationApi real;
    VerificationApi *standIn = Swappable::standIn<VerificationApi>();
    return standIn ? *standIn : real;
}

QCoro::Task<VerificationApi::Json> ApiVerificationApi::getMyVerifizierung()
{
    return ApiService::instance().getMyVerifizierung();
}

QCoro::Task<VerificationApi::Json> ApiVerificationApi::updatePersonalData(PersonalDataUpdate fields)
{
    return ApiService::instance().updatePersonalData(std::move(fields));
}

QCoro::Task<VerificationApi::Json> ApiVerificationApi::updateFinanzielleSituation(QString code)
{
    return ApiService::instance().updateFinanzielleSituation(std::move(code));
}

QCoro::Task<VerificationApi::Json> ApiVerificationApi::updateZahlungsdaten(QString methode,
                                                                           std::optional<int> tag)
{
    return ApiService::instance().updateZahlungsdaten(std::move(methode), tag);
}

QCoro::Task<VerificationApi::Json>
ApiVerificationApi::updateMitgliedschaftsbeginn(QString option, std::optional<QString> datum)
{
    return ApiService::instance().updateMitgliedschaftsbeginn(std::move(option), std::move(datum));
}

QCoro::Task<VerificationApi::Json> ApiVerificationApi::uploadLeistungsbescheid(QString path)
{
    return ApiService::instance().uploadLeistungsbescheid(std::move(path));
}

QCoro::Task<VerificationApi::Json> ApiVerificationApi::getProfile(QString mitgliedernummer)
{
    return ApiService::instance().getProfile(std::move(mitgliedernummer));
}
