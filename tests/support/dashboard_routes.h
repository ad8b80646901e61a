#pragma once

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

} // namespace dashboard_routes
