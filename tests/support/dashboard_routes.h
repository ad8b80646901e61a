#pragma once

#include "fake_backend.h"

#include <QByteArray>
#include <QString>

// The backend routes a member's dashboard calls, and the appointment answer its count reads,
// shared by the dashboard's widget and end-to-end tests.
namespace dashboard_routes {

inline const QString kLogin = QStringLiteral("/api/auth/login_request.php");
inline const QString kProfile = QStringLiteral("/api/auth/get_profile.php");
inline const QString kAccountStatus = QStringLiteral("/api/auth/account_status.php");
inline const QString kChatStart = QStringLiteral("/api/chat/start.php");
inline const QString kTermine = QStringLiteral("/api/termine/my_termine.php");
inline const QString kHeartbeat = QStringLiteral("/api/auth/heartbeat.php");
inline const QString kTicketPoll = QStringLiteral("/api/tickets/poll_notifications_member.php");
inline const QString kPushToken = QStringLiteral("/api/auth/ntfy_token.php");
inline const QString kValidate = QStringLiteral("/api/device/validate.php");
inline const QString kTicketList = QStringLiteral("/api/tickets/list.php");
// The one push of the whole log buffer after the update check; the periodic upload has a
// route of its own.
inline const QString kLogPush = QStringLiteral("/api/logs/store.php");

// A my_termine answer with no appointments listed and the given pending count.
inline QByteArray termineAnswer(int pending)
{
    return QByteArrayLiteral(R"({"success":true,"termine":[],"pending_count":)")
           + QByteArray::number(pending) + '}';
}

// A signed-in member's ordinary day: fee unpaid, eight trial days left, no appointments,
// tickets or notices, no push token, the device valid and the chat socket letting the member in.
inline void answerAnOrdinaryDay(FakeBackend &backend)
{
    backend.setRoute("POST", kProfile,
                     FakeResponse::json(R"({"success":true,"beitrag_bezahlt":false,)"
                                        R"("beitrag_jahr":2025,"zahlungstag":"1",)"
                                        R"("zahlungsmethode":"sepa_lastschrift"})"));
    backend.setRoute("POST", kAccountStatus,
                     FakeResponse::json(R"({"success":true,"days_remaining":8})"));
    backend.setRoute("POST", kChatStart,
                     FakeResponse::json(R"({"success":true,"conversation_id":"77"})"));
    backend.setRoute("GET", kTermine, FakeResponse::json(termineAnswer(0)));
    backend.setRoute("POST", kHeartbeat, FakeResponse::json(R"({"success":true})"));
    backend.setRoute("POST", kTicketPoll, FakeResponse::json(R"({"success":true,"count":0})"));
    backend.setRoute("GET", kPushToken, FakeResponse::json(R"({"success":false})"));
    backend.setRoute("POST", kValidate, FakeResponse::json(R"({"success":true})"));
    backend.setRoute("POST", kTicketList, FakeResponse::json(R"({"success":true,"tickets":[]})"));
    backend.chat().setAuthReply(FakeChatServer::AuthReply::Success);
}

} // namespace dashboard_routes
