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

VerificationSaveAnswer VerificationService::saveAnswer(const Json &answer)
{
    VerificationSaveAnswer read;
    read.success = RecordsJson::accepted(answer);
    if (!read.success)
        read.message = RecordsJson::refusalMessage(answer);
    return read;
}

// The sources are copied before each request: a replacement while it runs must not pull them
// away.
QCoro::Task<RecordAnswer<VerifizierungRecord>> VerificationService::load()
{
    const auto fetch = m_source.getMyVerifizierung;
    const Json answer = co_await fetch();
    co_return VerifizierungRecord::read(answer);
}

QCoro::Task<VerificationSaveAnswer> VerificationService::savePersonalData(PersonalDataUpdate fields)
{
    const auto send = m_source.updatePersonalData;
    const Json answer = co_await send(std::move(fields));
    co_return saveAnswer(answer);
}

QCoro::Task<VerificationSaveAnswer> VerificationService::saveFinanzielleSituation(QString code)
{
    const auto send = m_source.updateFinanzielleSituation;
    const Json answer = co_await send(std::move(code));
    co_return saveAnswer(answer);
}

QCoro::Task<VerificationSaveAnswer> VerificationService::saveZahlungsdaten(QString methode,
                                                                           std::optional<int> tag)
{
    const auto send = m_source.updateZahlungsdaten;
    const Json answer = co_await send(std::move(methode), tag);
    co_return saveAnswer(answer);
}

QCoro::Task<VerificationSaveAnswer>
VerificationService::saveMitgliedschaftsbeginn(QString option, std::optional<QString> datum)
{
    const auto send = m_source.updateMitgliedschaftsbeginn;
    const Json answer = co_await send(std::move(option), std::move(datum));
    co_return saveAnswer(answer);
}

QCoro::Task<VerificationSaveAnswer> VerificationService::uploadLeistungsbescheid(QString path)
{
    const auto send = m_source.uploadLeistungsbescheid;
    const Json answer = co_await send(std::move(path));
    co_return saveAnswer(answer);
}

QCoro::Task<RecordAnswer<QString>> VerificationService::loadLandline(QString mitgliedernummer)
{
    const auto fetch = m_source.getProfile;
    const Json answer = co_await fetch(std::move(mitgliedernummer));
    if (!RecordsJson::accepted(answer))
        co_return RecordAnswer<QString>::refusal(RecordsJson::refusalMessage(answer));
    // The profile carries its fields at the top level (some servers wrap them in "data").
    const Json *value = ApiResult::payload(answer, "telefon_fix");
    QString landline;
    if (value && value->is_string())
        landline = QString::fromStdString(value->get<std::string>());
    co_return RecordAnswer<QString>::accepted(landline);
}
