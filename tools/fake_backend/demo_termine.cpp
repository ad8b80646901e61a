#include "demo_termine.h"

#include "fake_backend.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

namespace {

using TermineJson = nlohmann::ordered_json;

FakeResponse termineAnswer(const TermineJson &body, int status = 200)
{
    return FakeResponse::json(QByteArray::fromStdString(body.dump()), status);
}

std::string termineUtf8(const QString &text)
{
    return text.toStdString();
}

} // namespace

struct DemoTermine::Entry
{
    QDateTime start;
    TermineJson json;
};

DemoTermine::DemoTermine(QDateTime now)
    : m_now(std::move(now))
{
    const auto at = [this](int days, int hour, int minute) {
        return QDateTime(m_now.date().addDays(days), QTime(hour, minute));
    };
    const auto add = [this](QDateTime start, TermineJson json) {
        json["termin_date"] = termineUtf8(start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        json["created_by"] = 7;
        json["created_by_name"] = "Maria Schulz";
        if (!json.contains("status"))
            json["status"] = "scheduled";
        m_entries.append(std::make_shared<Entry>(Entry{std::move(start), std::move(json)}));
    };
    add(at(1, 16, 0), {{"id", 104},
                       {"title", "Beratungsgespräch Jugendgruppe"},
                       {"category", "sonstiges"},
                       {"description", "Gespräch über die Anmeldung zur Jugendgruppe."},
                       {"duration_minutes", "45"},
                       {"location", "Geschäftsstelle"},
                       {"participant_vorname", "Mia"},
                       {"participant_nachname", "Neumann"},
                       {"participant_mitgliedernummer", "M10005"}});
    add(at(2, 19, 0), {{"id", 101},
                       {"title", "Vorstandssitzung"},
                       {"category", "vorstandssitzung"},
                       {"description", "Haushalt 2026 und Planung des Sommerfests."},
                       {"duration_minutes", 120},
                       {"location", "Vereinsheim, Raum 2"}});
    add(at(5, 10, 0), {{"id", 103},
                       {"title", "Schulung Erste Hilfe"},
                       {"category", "schulung"},
                       {"duration_minutes", 240},
                       {"location", "Turnhalle"},
                       {"ticket_id", 12},
                       {"ticket_subject", "Anmeldung Schulung"},
                       {"response", "rescheduling"},
                       {"rescheduling_reason", "Dienstreise in dieser Woche"}});
    add(at(9, 18, 30), {{"id", 102},
                        {"title", "Mitgliederversammlung"},
                        {"category", "mitgliederversammlung"},
                        {"duration_minutes", 90},
                        {"location", "Bürgerhaus, großer Saal"},
                        {"response", "confirmed"}});
    add(at(-7, 18, 0), {{"id", 91},
                        {"title", "Schulung Datenschutz"},
                        {"category", "schulung"},
                        {"duration_minutes", 60},
                        {"status", "completed"},
                        {"response", "declined"}});
    add(at(-30, 19, 0), {{"id", 90},
                         {"title", "Mitgliederversammlung 2025"},
                         {"category", "mitgliederversammlung"},
                         {"duration_minutes", 120},
                         {"location", "Bürgerhaus"},
                         {"status", "completed"},
                         {"response", "confirmed"}});
}

std::shared_ptr<DemoTermine> DemoTermine::install(FakeBackend &backend, QDateTime now)
{
    auto termine = std::make_shared<DemoTermine>(std::move(now));
    backend.setHandler(
        "GET", QStringLiteral("/api/termine/my_termine.php"),
        [termine](const RecordedRequest &request) { return termine->list(request); });
    backend.setHandler(
        "POST", QStringLiteral("/api/termine/respond.php"),
        [termine](const RecordedRequest &request) { return termine->respond(request); });
    return termine;
}

bool DemoTermine::authorized(const RecordedRequest &request) const
{
    const QByteArray authorization = request.header("Authorization");
    if (!authorization.startsWith("Bearer ") || authorization.size() == 7)
        return false;
    return m_acceptedToken.isEmpty() || authorization.mid(7) == m_acceptedToken.toUtf8();
}

bool DemoTermine::isUpcoming(const Entry &entry) const
{
    return entry.start > m_now;
}

DemoTermine::Entry *DemoTermine::find(qint64 id)
{
    for (const auto &entry : m_entries) {
        if (entry->json["id"].get<qint64>() == id)
            return entry.get();
    }
    return nullptr;
}

const DemoTermine::Entry *DemoTermine::find(qint64 id) const
{
    return const_cast<DemoTermine *>(this)->find(id);
}

int DemoTermine::pendingCount() const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(), [this](const auto &entry) {
        return isUpcoming(*entry) && entry->json["status"] == "scheduled"
               && !entry->json.contains("response");
    }));
}

FakeResponse DemoTermine::list(const RecordedRequest &request) const
{
    if (!authorized(request))
        return termineAnswer({{"success", false}, {"message", "Token abgelaufen"}}, 401);
    const QString filter = request.query.queryItemValue(QStringLiteral("filter"));
    if (filter != QLatin1String("upcoming") && filter != QLatin1String("past")
        && filter != QLatin1String("all"))
        return termineAnswer({{"success", false}, {"message", "Unbekannter Filter"}}, 400);
    QList<const Entry *> chosen;
    for (const auto &entry : m_entries) {
        const bool upcoming = isUpcoming(*entry);
        if (filter == QLatin1String("all") || (filter == QLatin1String("upcoming")) == upcoming)
            chosen.append(entry.get());
    }
    // Upcoming first due first; past ones the latest first.
    std::sort(chosen.begin(), chosen.end(), [&filter](const Entry *a, const Entry *b) {
        return filter == QLatin1String("past") ? a->start > b->start : a->start < b->start;
    });
    TermineJson list = TermineJson::array();
    for (const Entry *entry : chosen)
        list.push_back(entry->json);
    // The server writes its counts as text.
    FakeResponse response = termineAnswer({{"success", true},
                                           {"termine", std::move(list)},
                                           {"pending_count", std::to_string(pendingCount())}});
    response.delayMs = m_delays.value(filter, 0);
    return response;
}

FakeResponse DemoTermine::respond(const RecordedRequest &request)
{
    if (!authorized(request))
        return termineAnswer({{"success", false}, {"message", "Token abgelaufen"}}, 401);
    const TermineJson body = TermineJson::parse(request.body.toStdString(), nullptr, false);
    if (!body.is_object() || !body.contains("termin_id") || !body["termin_id"].is_number_integer()
        || !body.contains("response") || !body["response"].is_string())
        return termineAnswer({{"success", false}, {"message", "Ungültige Anfrage"}}, 400);
    Entry *entry = find(body["termin_id"].get<qint64>());
    if (!entry)
        return termineAnswer({{"success", false}, {"message", "Termin nicht gefunden"}}, 404);
    const std::string response = body["response"].get<std::string>();
    if (response != "confirmed" && response != "declined" && response != "rescheduling")
        return termineAnswer({{"success", false}, {"message", "Ungültige Antwort"}}, 400);
    if (!isUpcoming(*entry) || entry->json["status"] != "scheduled")
        return termineAnswer(
            {{"success", false}, {"message", "Dieser Termin nimmt keine Antworten mehr an"}});
    const std::string reason = body.contains("reason") && body["reason"].is_string()
                                   ? body["reason"].get<std::string>()
                                   : std::string();
    if (response == "rescheduling" && reason.empty())
        return termineAnswer({{"success", false}, {"message", "Bitte einen Grund angeben"}});
    entry->json["response"] = response;
    if (response == "rescheduling")
        entry->json["rescheduling_reason"] = reason;
    else
        entry->json.erase("rescheduling_reason");
    return termineAnswer({{"success", true}, {"message", "Antwort gespeichert"}});
}

QString DemoTermine::responseOf(qint64 id) const
{
    const Entry *entry = find(id);
    if (!entry || !entry->json.contains("response"))
        return {};
    return QString::fromStdString(entry->json["response"].get<std::string>());
}

QString DemoTermine::reasonOf(qint64 id) const
{
    const Entry *entry = find(id);
    if (!entry || !entry->json.contains("rescheduling_reason"))
        return {};
    return QString::fromStdString(entry->json["rescheduling_reason"].get<std::string>());
}
