#include "demo_session.h"

#include "demo_members.h"
#include "fake_backend.h"

namespace {

FakeResponse sessionAnswer(const char *body)
{
    return FakeResponse::json(QByteArray(body));
}

} // namespace

void DemoSession::install(FakeBackend &backend)
{
    backend.setRoute("POST", QStringLiteral("/api/auth/account_status.php"),
                     FakeResponse::json(QByteArrayLiteral(R"({"success":true,"status":"neu",)")
                                        + "\"days_remaining\":" + QByteArray::number(daysRemaining)
                                        + '}'));
    backend.setRoute("POST", QStringLiteral("/api/chat/start.php"),
                     FakeResponse::json(QByteArrayLiteral(R"({"success":true,"conversation_id":")")
                                        + conversationId + "\"}"));
    backend.setRoute("POST", QStringLiteral("/api/auth/heartbeat.php"),
                     sessionAnswer(R"({"success":true})"));
    backend.setRoute("POST", QStringLiteral("/api/tickets/poll_notifications_member.php"),
                     sessionAnswer(R"({"success":true,"count":0,"notifications":[]})"));
    backend.setRoute("GET", QStringLiteral("/api/auth/ntfy_token.php"),
                     sessionAnswer(R"({"success":true,"ntfy_token":"demo-push-token"})"));
    backend.setRoute("POST", QStringLiteral("/api/logs/mitglieder_android.php"),
                     sessionAnswer(R"({"success":true})"));
    backend.setRoute("POST", QStringLiteral("/api/logs/store.php"),
                     sessionAnswer(R"({"success":true})"));
    // The app's own reports: the start-up report (both platforms' addresses), the anonymous
    // diagnostics, the security events and the problem report.
    for (const char *path : {"/api/logs/mitglieder_macos.php", "/api/logs/mitglieder_flatpack.php",
                             "/api/diagnostic/log.php", "/api/security/tls_failure_test.php"})
        backend.setRoute("POST", QString::fromLatin1(path), sessionAnswer(R"({"success":true})"));
    backend.setRoute("POST", QStringLiteral("/api/public/bug_report.php"),
                     sessionAnswer(R"({"success":true,"message":"Fehlerbericht erhalten"})"));
    // The heartbeat's latency probe asks for the head only.
    backend.setRoute("HEAD", QStringLiteral("/api/auth/heartbeat_app.php"),
                     sessionAnswer(R"({"success":true})"));
    backend.setRoute("GET", QStringLiteral("/api/changelog_mitglieder.php"),
                     sessionAnswer(R"({"last_updated":"2025-09-01","versions":[)"
                                   R"({"version":"1.1.0","build_number":12,)"
                                   R"("release_date":"2025-09-01","title":"Termine und Tickets",)"
                                   R"("changes":[{"category":"Features","items":[)"
                                   R"("Termine zusagen, absagen oder verschieben",)"
                                   R"("Tickets mit Anhängen"]},)"
                                   R"({"category":"Bug Fixes","items":[)"
                                   R"("Lange Namen werden nicht mehr abgeschnitten"]}]},)"
                                   R"({"version":"1.0.0","build_number":1,)"
                                   R"("release_date":"2025-08-01","title":"Erste Version",)"
                                   R"("changes":[{"category":"Security","items":[)"
                                   R"("Verbindungen nur zu den eigenen Servern"]}]}]})"));
    for (const DemoMembers::Member &member : DemoMembers::all()) {
        const QString topic = QStringLiteral("kalvoro_") + member.mitgliedernummer.toLower();
        FakeResponse stream = sessionAnswer("");
        stream.stream = true;
        stream.contentType = "application/x-ndjson";
        stream.keepAliveMs = pushKeepAliveMs;
        stream.body = QByteArrayLiteral(R"({"event":"open","topic":")") + topic.toUtf8() + "\"}";
        backend.setRoute("GET", pushStreamPath(member.mitgliedernummer), stream);
    }
    backend.setRoute("GET",
                     QStringLiteral("/mitglieder/releases/latest/download/"
                                    "version_mitglieder_macos.json"),
                     sessionAnswer(R"({"version":"0.0.1","build_number":1,)"
                                   R"("download_url":"https://127.0.0.1/none.dmg"})"));
}

QString DemoSession::pushStreamPath(const QString &mitgliedernummer)
{
    return QStringLiteral("/ntfy/kalvoro_") + mitgliedernummer.toLower() + QStringLiteral("/json");
}
