#include "support/fake_verification_api.h"

#include "support/canned_answer.h"
#include "utils/swappable.h"

FakeVerificationApi::FakeVerificationApi()
{
    Swappable::putStandIn<VerificationApi>(*this);
}

FakeVerificationApi::~FakeVerificationApi()
{
    Swappable::endStandIn<VerificationApi>(*this);
}

QCoro::Task<VerificationApi::Json> FakeVerificationApi::getMyVerifizierung()
{
    calls.append(QStringLiteral("getMyVerifizierung"));
    return cannedAnswer(record);
}

QCoro::Task<VerificationApi::Json>
FakeVerificationApi::updatePersonalData(PersonalDataUpdate fields)
{
    calls.append(QStringLiteral("updatePersonalData"));
    personalData.append(std::move(fields));
    return cannedAnswer(saved);
}

QCoro::Task<VerificationApi::Json> FakeVerificationApi::updateFinanzielleSituation(QString code)
{
    calls.append(QStringLiteral("updateFinanzielleSituation ") + code);
    return cannedAnswer(saved);
}

QCoro::Task<VerificationApi::Json> FakeVerificationApi::updateZahlungsdaten(QString methode,
                                                                            std::optional<int> tag)
{
    calls.append(QStringLiteral("updateZahlungsdaten ") + methode
                 + (tag ? QStringLiteral(" ") + QString::number(*tag) : QString()));
    return cannedAnswer(saved);
}

QCoro::Task<VerificationApi::Json>
FakeVerificationApi::updateMitgliedschaftsbeginn(QString option, std::optional<QString> datum)
{
    calls.append(QStringLiteral("updateMitgliedschaftsbeginn ") + option
                 + (datum ? QStringLiteral(" ") + *datum : QString()));
    return cannedAnswer(saved);
}

QCoro::Task<VerificationApi::Json> FakeVerificationApi::uploadLeistungsbescheid(QString path)
{
    calls.append(QStringLiteral("uploadLeistungsbescheid ") + path);
    return cannedAnswer(saved);
}

QCoro::Task<VerificationApi::Json> FakeVerificationApi::getProfile(QString mitgliedernummer)
{
    calls.append(QStringLiteral("getProfile ") + mitgliedernummer);
    return cannedAnswer(profile);
}
