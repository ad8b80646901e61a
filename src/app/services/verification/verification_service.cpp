#include "services/verification/verification_service.h"

#include "services/net/api_result.h"
#include "services/records/records_json.h"
#include "services/verification/verification_api.h"

VerificationService &VerificationService::instance()
{
    static VerificationService service;
    return service;
}

ServiceAnswer<void> VerificationService::saveAnswer(const Json &answer)
{
    if (!RecordsJson::accepted(answer))
        return ServiceFailure::refused(RecordsJson::refusalMessage(answer));
    return {};
}

namespace {

// The landline of a profile answer; the empty text when the profile has none.
ServiceAnswer<QString> verificationLandline(const VerificationService::Json &answer)
{
    if (!RecordsJson::accepted(answer))
        return ServiceFailure::refused(RecordsJson::refusalMessage(answer));
    // The profile carries its fields at the top level (some servers wrap them in "data").
    const VerificationService::Json *value = ApiResult::payload(answer, "telefon_fix");
    QString landline;
    if (value && value->is_string())
        landline = QString::fromStdString(value->get<std::string>());
    return landline;
}

} // namespace

QCoro::Task<ServiceAnswer<VerifizierungRecord>> VerificationService::load()
{
    co_return co_await serviceRead<VerifizierungRecord>(
        VerificationApi::instance().getMyVerifizierung(), VerifizierungRecord::read);
}

QCoro::Task<ServiceAnswer<void>> VerificationService::savePersonalData(PersonalDataUpdate fields)
{
    co_return co_await serviceRead<void>(
        VerificationApi::instance().updatePersonalData(std::move(fields)), saveAnswer);
}

QCoro::Task<ServiceAnswer<void>> VerificationService::saveFinanzielleSituation(QString code)
{
    co_return co_await serviceRead<void>(
        VerificationApi::instance().updateFinanzielleSituation(std::move(code)), saveAnswer);
}

QCoro::Task<ServiceAnswer<void>> VerificationService::saveZahlungsdaten(QString methode,
                                                                        std::optional<int> tag)
{
    co_return co_await serviceRead<void>(
        VerificationApi::instance().updateZahlungsdaten(std::move(methode), tag), saveAnswer);
}

QCoro::Task<ServiceAnswer<void>>
VerificationService::saveMitgliedschaftsbeginn(QString option, std::optional<QString> datum)
{
    co_return co_await serviceRead<void>(VerificationApi::instance().updateMitgliedschaftsbeginn(
                                             std::move(option), std::move(datum)),
                                         saveAnswer);
}

QCoro::Task<ServiceAnswer<void>> VerificationService::uploadLeistungsbescheid(QString path)
{
    co_return co_await serviceRead<void>(
        VerificationApi::instance().uploadLeistungsbescheid(std::move(path)), saveAnswer);
}

QCoro::Task<ServiceAnswer<QString>> VerificationService::loadLandline(QString mitgliedernummer)
{
    co_return co_await serviceRead<QString>(
        VerificationApi::instance().getProfile(std::move(mitgliedernummer)), verificationLandline);
}
