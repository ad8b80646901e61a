#include "services/appointments/termin.h"

#include "utils/clock.h"
#include "utils/iso_date_time.h"

#include <climits>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

using Json = Termin::Json;

[[noreturn]] void terminFail(const char *key, const char *problem)
{
    throw std::runtime_error(std::string("Termin: \"") + key + "\" " + problem);
}

// The value under `key`; nullptr when absent or null.
const Json *terminMember(const Json &json, const char *key)
{
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return nullptr;
    return &*it;
}

// A JSON integer as it is; anything else through its text, which must be a decimal whole number.
std::optional<qint64> terminWholeNumber(const Json &json, const char *key)
{
    const Json *value = terminMember(json, key);
    if (!value)
        return std::nullopt;
    if (value->is_number_integer()) {
        if (value->is_number_unsigned() && value->get<std::uint64_t>() > std::uint64_t(INT64_MAX))
            terminFail(key, "is out of range");
        return value->get<qint64>();
    }
    const QString text = value->is_string() ? QString::fromStdString(value->get<std::string>())
                                            : QString::fromStdString(value->dump());
    bool ok = false;
    const qint64 number = text.toLongLong(&ok, 10);
    if (!ok)
        terminFail(key, "is not a whole number");
    return number;
}

std::optional<QString> terminText(const Json &json, const char *key)
{
    const Json *value = terminMember(json, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        terminFail(key, "is not a text");
    return QString::fromStdString(value->get<std::string>());
}

QDateTime terminStart(const Json &json)
{
    const Json *value = terminMember(json, "termin_date");
    if (value) {
        const QString text = value->is_string() ? QString::fromStdString(value->get<std::string>())
                                                : QString::fromStdString(value->dump());
        // On the member's own clock: a stamp with a zone converted, one without as written.
        if (const auto stamp = IsoDateTime::read(text)) {
            const QDateTime local = stamp->shown(IsoDateTime::Shown::Local);
            return QDateTime(local.date(), local.time());
        }
    }
    return Clock::now();
}

} // namespace

Termin Termin::fromJson(const Json &json)
{
    if (!json.is_object())
        throw std::runtime_error("Termin: not an object");
    Termin termin;
    const auto id = terminWholeNumber(json, "id");
    if (!id)
        terminFail("id", "is missing");
    termin.id = *id;
    if (!terminWholeNumber(json, "created_by"))
        terminFail("created_by", "is missing");
    termin.title = terminText(json, "title").value_or(QString());
    termin.category = terminText(json, "category").value_or(QString::fromLatin1(defaultCategory));
    termin.description = terminText(json, "description").value_or(QString());
    termin.terminDate = terminStart(json);
    if (const auto minutes = terminWholeNumber(json, "duration_minutes")) {
        if (*minutes < INT_MIN || *minutes > INT_MAX)
            terminFail("duration_minutes", "is out of range");
        termin.durationMinutes = int(*minutes);
    }
    termin.location = terminText(json, "location").value_or(QString());
    termin.createdByName = terminText(json, "created_by_name");
    termin.ticketId = terminWholeNumber(json, "ticket_id");
    termin.ticketSubject = terminText(json, "ticket_subject");
    termin.status = terminText(json, "status").value_or(QString::fromLatin1(statusScheduled));
    // Read only so that a malformed count fails the record as the other numbers do.
    for (const char *count : {"total_participants", "confirmed_count", "declined_count",
                              "pending_count", "rescheduling_count"})
        terminWholeNumber(json, count);
    termin.response = terminText(json, "response");
    termin.reschedulingReason = terminText(json, "rescheduling_reason");
    termin.participantVorname = terminText(json, "participant_vorname");
    termin.participantNachname = terminText(json, "participant_nachname");
    termin.participantMitgliedernummer = terminText(json, "participant_mitgliedernummer");
    terminText(json, "participant_role");
    return termin;
}

bool Termin::isUpcoming() const
{
    return terminDate > Clock::now();
}

bool Termin::acceptsAnswers() const
{
    return status == QLatin1String(statusScheduled) && isUpcoming();
}

std::optional<QString> Termin::forKindBadge(const QString &viewerMitgliedernummer) const
{
    if (!participantMitgliedernummer || participantMitgliedernummer->isEmpty()
        || *participantMitgliedernummer == viewerMitgliedernummer)
        return std::nullopt;
    const QString name = (participantVorname.value_or(QString()).trimmed() + QLatin1Char(' ')
                          + participantNachname.value_or(QString()).trimmed())
                             .trimmed();
    if (!name.isEmpty())
        return name;
    return participantMitgliedernummer;
}
