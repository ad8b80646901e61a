#include "demo_session.h"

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
    backend.setRoute("GET",
                     QStringLiteral("/mitglieder/releases/latest/download/"
                                    "version_mitglieder_macos.json"),
                     sessionAnswer(R"({"version":"0.0.1","build_number":1,)"
                                   R"("download_url":"https://127.0.0.1/none.dmg"})"));
}
