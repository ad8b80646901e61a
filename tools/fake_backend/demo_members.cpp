#include "demo_members.h"

#include "fake_backend.h"

#include <QHash>

#include <nlohmann/json.hpp>

#include <memory>

namespace {

using DemoJson = nlohmann::ordered_json;

FakeResponse demoAnswer(const DemoJson &body)
{
    return FakeResponse::json(QByteArray::fromStdString(body.dump()));
}

DemoJson demoUser(const DemoMembers::Member &member)
{
    return {{"name", member.name.toStdString()},
            {"mitgliedernummer", member.mitgliedernummer.toStdString()},
            {"email", member.email.toStdString()},
            {"status", member.status.toStdString()}};
}

QString demoField(const RecordedRequest &request, const char *key)
{
    const DemoJson body = DemoJson::parse(request.body.toStdString(), nullptr, false);
    if (!body.is_object() || !body.contains(key) || !body[key].is_string())
        return {};
    return QString::fromStdString(body[key].get<std::string>());
}

QString demoToken(const QString &kind, const QString &number)
{
    return QStringLiteral("demo-%1-%2").arg(kind, number.toLower());
}

} // namespace

const QList<DemoMembers::Member> &DemoMembers::all()
{
    static const QList<Member> members = {
        {QStringLiteral("M10001"), QStringLiteral("Lena Neumann"),
         QStringLiteral("lena.neumann@example.org"), QStringLiteral("neu"), Road::AtOnce},
        {QStringLiteral("M10002"), QStringLiteral("Jonas Berger"),
         QStringLiteral("jonas.berger@example.org"), QStringLiteral("active"), Road::BoardApproves},
        {QStringLiteral("M10003"), QStringLiteral("Sara Kaya"),
         QStringLiteral("sara.kaya@example.org"), QStringLiteral("active"), Road::BoardDenies},
        {QStringLiteral("M10004"), QStringLiteral("Tim Wagner"),
         QStringLiteral("tim.wagner@example.org"), QStringLiteral("active"), Road::StaysPending},
    };
    return members;
}

const DemoMembers::Member *DemoMembers::find(const QString &mitgliedernummer)
{
    for (const Member &member : all()) {
        if (member.mitgliedernummer.compare(mitgliedernummer, Qt::CaseInsensitive) == 0)
            return &member;
    }
    return nullptr;
}

QString DemoMembers::accessToken(const QString &mitgliedernummer)
{
    return demoToken(QStringLiteral("access"), mitgliedernummer);
}

void DemoMembers::install(FakeBackend &backend)
{
    backend.setHandler(
        "POST", QStringLiteral("/api/auth/login_request.php"), [](const RecordedRequest &request) {
            const Member *member = find(demoField(request, "mitgliedernummer"));
            if (!member) {
                return demoAnswer(
                    {{"success", false}, {"message", "Mitgliedsnummer nicht gefunden"}});
            }
            if (member->road == Road::AtOnce) {
                return demoAnswer(
                    {{"success", true},
                     {"data",
                      {{"auto_approved", true},
                       {"token", demoToken("access", member->mitgliedernummer).toStdString()},
                       {"refresh_token",
                        demoToken("refresh", member->mitgliedernummer).toStdString()},
                       {"user", demoUser(*member)}}}});
            }
            return demoAnswer(
                {{"success", true},
                 {"data",
                  {{"auto_approved", false},
                   {"request_token", demoToken("request", member->mitgliedernummer).toStdString()},
                   {"member_name", member->name.toStdString()}}}});
        });

    // Checks per open request, so each new login request starts counting again.
    auto checks = std::make_shared<QHash<QString, int>>();
    backend.setHandler(
        "POST", QStringLiteral("/api/auth/check_approval.php"),
        [checks](const RecordedRequest &request) {
            const QString token = demoField(request, "request_token");
            const Member *member = nullptr;
            for (const Member &candidate : all()) {
                if (demoToken("request", candidate.mitgliedernummer) == token)
                    member = &candidate;
            }
            if (!member)
                return demoAnswer({{"success", false}, {"message", "Anfrage nicht gefunden"}});
            const int count = ++(*checks)[token];
            if (member->road == Road::StaysPending || count < checksBeforeDecision)
                return demoAnswer({{"success", true}, {"data", {{"status", "pending"}}}});
            (*checks)[token] = 0;
            if (member->road == Road::BoardDenies)
                return demoAnswer({{"success", true}, {"data", {{"status", "denied"}}}});
            return demoAnswer(
                {{"success", true},
                 {"data",
                  {{"status", "approved"},
                   {"token", demoToken("access", member->mitgliedernummer).toStdString()},
                   {"refresh_token", demoToken("refresh", member->mitgliedernummer).toStdString()},
                   {"approval_token",
                    demoToken("approval", member->mitgliedernummer).toStdString()},
                   {"user", demoUser(*member)}}}});
        });
}
