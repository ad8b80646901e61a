#include "services/verification/verification_service.h"

#include "services/api/api_service.h"
#include "services/net/api_result.h"
#include "services/records/records_json.h"
#include "utils/service_holder.h"

namespace {

QCoro::Task<VerificationService::Json> verificationApiRecord()
{
    co_return co_await ApiService::instance().getMyVerifizierung();
}

QCoro::Task<VerificationService::Json> verificationApiPersonalData(PersonalDataUpdate fields)
{
    co_return co_await ApiService::instance().updatePersonalData(std::move(fields));
}

QCoro::Task<VerificationService::Json> verificationApiFinanziell(QString code)
{
    co_return co_await ApiService::instance().updateFinanzielleSituation(std::move(code));
}

QCoro::Task<VerificationService::Json> verificationApiZahlung(QString methode,
                                                              std::optional<int> tag)
{
    co_return co_await ApiService::instance().updateZahlungsdaten(std::move(methode), tag);
}

QCoro::Task<VerificationService::Json> verificationApiBeginn(QString option,
                                                             std::optional<QString> datum)
{
    co_return co_await ApiService::instance().updateMitgliedschaftsbeginn(std::move(option),
                                                                          std::move(datum));
}

QCoro::Task<VerificationService::Json> verificationApiUpload(QString path)
{
    co_return co_await ApiService::instance().uploadLeistungsbescheid(std::move(path));
}

QCoro::Task<VerificationService::Json> verificationApiProfile(QString mitgliedernummer)
{
    co_return co_await ApiService::instance().getProfile(std::move(mitgliedernummer));
}

} // namespace

VerificationService::Source VerificationService::Source::api()
{
    Source source;
    source.getMyVerifizierung = verificationApiRecord;
    source.updatePersonalData = verificationApiPersonalData;
    source.updateFinanzielleSituation = verificationApiFinanziell;
    source.updateZahlungsdaten = verificationApiZahlung;
    source.updateMitgliedschaftsbeginn = verificationApiBeginn;
    source.uploadLeistungsbescheid = verificationApiUpload;
    source.getProfile = verificationApiProfile;
    return source;
}

VerificationService &VerificationService::instance()
{
    static VerificationService *service = new VerificationService();
    static const bool held =
        ServiceHolder::enter(QStringLiteral("VerificationService"), {QStringLiteral("ApiService")},
                             &VerificationService::resetForTests);
    Q_UNUSED(held);
    return *service;
}

VerificationService::VerificationService()
    : m_source(Source::api())
{}

void VerificationService::setSource(Source source)
{
    m_source = std::move(source);
}

void VerificationService::resetForTests()
{
    instance().m_source = Source::api();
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

// The sources are copied before each request: a replacement while it runs must not pull them
// away.
QCoro::Task<ServiceAnswer<VerifizierungRecord>> VerificationService::load()
{
    const auto fetch = m_source.getMyVerifizierung;
    co_return co_await serviceRead<VerifizierungRecord>(fetch(), VerifizierungRecord::read);
}

QCoro::Task<ServiceAnswer<void>> VerificationService::savePersonalData(PersonalDataUpdate fields)
{
    const auto send = m_source.updatePersonalData;
    co_return co_await serviceRead<void>(send(std::move(fields)), saveAnswer);
}

QCoro::Task<ServiceAnswer<void>> VerificationService::saveFinanzielleSituation(QString code)
{
    const auto send = m_source.updateFinanzielleSituation;
    co_return co_await serviceRead<void>(send(std::move(code)), saveAnswer);
}

QCoro::Task<ServiceAnswer<void>> VerificationService::saveZahlungsdaten(QString methode,
                                                                        std::optional<int> tag)
{
    const auto send = m_source.updateZahlungsdaten;
    co_return co_await serviceRead<void>(send(std::move(methode), tag), saveAnswer);
}

QCoro::Task<ServiceAnswer<void>>
VerificationService::saveMitgliedschaftsbeginn(QString option, std::optional<QString> datum)
{
    const auto send = m_source.updateMitgliedschaftsbeginn;
    co_return co_await serviceRead<void>(send(std::move(option), std::move(datum)), saveAnswer);
}

QCoro::Task<ServiceAnswer<void>> VerificationService::uploadLeistungsbescheid(QString path)
{
    const auto send = m_source.uploadLeistungsbescheid;
    co_return co_await serviceRead<void>(send(std::move(path)), saveAnswer);
}

QCoro::Task<ServiceAnswer<QString>> VerificationService::loadLandline(QString mitgliedernummer)
{
    const auto fetch = m_source.getProfile;
    co_return co_await serviceRead<QString>(fetch(std::move(mitgliedernummer)),
                                            verificationLandline);
}
