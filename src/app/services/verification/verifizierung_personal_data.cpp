#include "services/verification/verifizierung_personal_data.h"

#include "services/net/api_result.h"
#include "services/wizard/wizard_financial_situation.h"
#include "services/wizard/wizard_gender_codes.h"
#include "services/wizard/wizard_marital_status_codes.h"
#include "services/wizard/wizard_membership_start.h"
#include "services/wizard/wizard_membership_type.h"
#include "services/wizard/wizard_payment_day.h"
#include "services/wizard/wizard_payment_method.h"
#include "services/wizard/wizard_residence_codes.h"
#include "utils/iso_date_time.h"

#include <stdexcept>

namespace {

using Json = nlohmann::ordered_json;

// A free text of the form: text or nothing; any other kind means the record is not what the
// forms understand.
QString verificationFreeText(const Json &object, const char *key)
{
    const Json *value = ApiResult::member(object, key);
    if (!value)
        return QString();
    if (!value->is_string())
        throw std::runtime_error(std::string("FormatException: personal_data \"") + key
                                 + "\" is not a text");
    return QString::fromStdString(value->get<std::string>());
}

std::optional<QString> verificationText(const Json &object, const char *key)
{
    const Json *value = ApiResult::member(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get<std::string>());
}

// The stored value when it is one of the codes, else none.
std::optional<QString> verificationCode(const Json &object, const char *key,
                                        const QStringList &codes)
{
    const std::optional<QString> value = verificationText(object, key);
    if (!value || !codes.contains(*value))
        return std::nullopt;
    return value;
}

std::optional<QDate> verificationDate(const Json &object, const char *key)
{
    const std::optional<QString> value = verificationText(object, key);
    if (!value)
        return std::nullopt;
    const std::optional<IsoDateTime> stamp = IsoDateTime::read(*value);
    if (!stamp)
        return std::nullopt;
    return stamp->date();
}

} // namespace

VerifizierungPersonalData VerifizierungPersonalData::read(const Json &object)
{
    VerifizierungPersonalData data;
    if (!object.is_object())
        return data;
    data.vorname = verificationFreeText(object, "vorname");
    data.nachname = verificationFreeText(object, "nachname");
    data.geburtsname = verificationFreeText(object, "geburtsname");
    data.geburtsort = verificationFreeText(object, "geburtsort");
    data.strasse = verificationFreeText(object, "strasse");
    data.hausnummer = verificationFreeText(object, "hausnummer");
    data.plz = verificationFreeText(object, "plz");
    data.ort = verificationFreeText(object, "ort");
    data.land = verificationFreeText(object, "land");
    data.telefonMobil = verificationFreeText(object, "telefon_mobil");
    data.email = verificationFreeText(object, "email");
    data.staatsangehoerigkeit = verificationFreeText(object, "staatsangehoerigkeit");
    data.muttersprache = verificationFreeText(object, "muttersprache");

    data.vorname2 = verificationText(object, "vorname2").value_or(QString());
    data.bundesland = verificationText(object, "bundesland").value_or(QString());
    data.telefonFix = verificationText(object, "telefon_fix");

    data.geburtsdatum = verificationDate(object, "geburtsdatum");
    const QStringList genders{QStringLiteral("maennlich"), QStringLiteral("weiblich"),
                              QStringLiteral("divers")};
    data.geschlecht = verificationCode(object, "geschlecht", genders);
    data.familienstand =
        verificationCode(object, "familienstand", WizardMaritalStatusCodes::codes());
    if (const std::optional<QString> residence = verificationText(object, "aufenthaltsstatus"))
        data.aufenthaltsstatus = WizardResidenceCodes::fromStoredText(*residence);
    data.mitgliedsart =
        verificationCode(object, WizardMembershipType::key, WizardMembershipType::codes());
    data.finanzielleSituation =
        verificationCode(object, WizardFinancialSituation::key, WizardFinancialSituation::codes());
    data.zahlungsmethode =
        verificationCode(object, WizardPaymentMethod::key, WizardPaymentMethod::codes());
    data.zahlungstag = WizardPaymentDay::read(ApiResult::member(object, WizardPaymentDay::key));
    data.mitgliedschaftsbeginnOption =
        verificationCode(object, WizardMembershipStart::optionKey, WizardMembershipStart::codes());
    data.mitgliedschaftsbeginnDatum = verificationDate(object, WizardMembershipStart::dateKey);
    return data;
}
