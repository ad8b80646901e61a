#pragma once

#include <QString>

// Literal values the backend sees, kept byte for byte in one place. The server knows this
// client as the macOS build, so the platform text stays "macos" on every desktop.
namespace PlatformIdentity {

inline constexpr const char *platform = "macos";

// The app's title: the window, the tray's tooltip and the sender of desktop notices.
inline constexpr const char *appTitle = "KALVORO e.V - Mitgliederportal";

// The REST client's user agent.
inline constexpr const char *userAgent = "KALVORO-Mitglied/1.0";
// The benefits-notice upload, the ticket attachment upload and the ticket-notification poll
// name themselves as the Android client; the server expects it so.
inline constexpr const char *uploadUserAgent = "KALVORO-Mitglieder-Android/1.0";
// The security-event upload: followed by the app version, or by "unknown".
inline constexpr const char *securityEventsUserAgentPrefix = "KALVORO-Mitglied/";
// The diagnostics report names the desktop build, never a version.
inline constexpr const char *diagnosticsUserAgent = "KALVORO-Mitglieder-macos/1.0";
// The ticket list and comments name the desktop build as well.
inline constexpr const char *ticketsUserAgent = "KALVORO-Mitglieder-macos/1.0";

// The push server's topic of a member: this prefix and the member number in lower case.
inline constexpr const char *pushTopicPrefix = "kalvoro_";

// Device registration: the id is "MAC" + "_" + 32 hexadecimal digits, the platform and
// operating-system texts start with "macOS ".
inline constexpr const char *deviceIdPrefix = "MAC_";
inline constexpr const char *devicePlatformPrefix = "macOS ";
inline constexpr const char *deviceType = "desktop";

// Updates: the manifest's path under the release base, its user agent, the name of the
// downloaded image and the commands that open it on a Mac.
namespace Update {
inline constexpr const char *userAgent = "KALVORO-Mitglieder/1.0 (macOS)";
inline constexpr const char *manifestPath =
    "/mitglieder/releases/latest/download/version_mitglieder_macos.json";
inline constexpr const char *imageFileName = "kalvoroev_mitglied_update.dmg";
inline constexpr const char *mountCommand = "hdiutil";
inline constexpr const char *mountVerb = "attach";
inline constexpr const char *openCommand = "open";
inline constexpr const char *installerVolume = "/Volumes/KALVORO Mitglieder";
} // namespace Update

namespace Endpoint {
inline constexpr const char *startupReport = "/api/logs/mitglieder_macos.php";
inline constexpr const char *startupReportFlatpak = "/api/logs/mitglieder_flatpack.php";
// The periodic log upload; the server keeps this one path for every platform.
inline constexpr const char *logUpload = "/api/logs/mitglieder_android.php";
inline constexpr const char *logStore = "/api/logs/store.php";

inline constexpr const char *refresh = "/api/auth/refresh.php";
inline constexpr const char *loginRequest = "/api/auth/login_request.php";
inline constexpr const char *checkApproval = "/api/auth/check_approval.php";
inline constexpr const char *getProfile = "/api/auth/get_profile.php";
inline constexpr const char *accountStatus = "/api/auth/account_status.php";
inline constexpr const char *myDevices = "/api/auth/my_devices.php";
inline constexpr const char *mySessions = "/api/auth/my_sessions.php";
inline constexpr const char *revokeMySession = "/api/auth/revoke_my_session.php";
inline constexpr const char *changeEmail = "/api/auth/change_email.php";
inline constexpr const char *updateProfile = "/api/auth/update_profile.php";
inline constexpr const char *myDokumente = "/api/auth/my_dokumente.php";
inline constexpr const char *myDokumenteDownload = "/api/auth/my_dokumente_download.php";
inline constexpr const char *acceptDocument = "/api/auth/accept_document.php";
inline constexpr const char *myVerwarnungen = "/api/auth/my_verwarnungen.php";
inline constexpr const char *heartbeat = "/api/auth/heartbeat.php";
// The latency probe's target (HEAD only).
inline constexpr const char *heartbeatProbe = "/api/auth/heartbeat_app.php";
inline constexpr const char *pushToken = "/api/auth/ntfy_token.php";
// Short-lived relay (TURN) credentials for calls.
inline constexpr const char *turnCredentials = "/api/auth/turn_credentials.php";
// The push server; a topic's line stream is "/ntfy/<topic>/json".
inline constexpr const char *pushServer = "/ntfy";
inline constexpr const char *ticketNotificationPoll = "/api/tickets/poll_notifications_member.php";
inline constexpr const char *ticketList = "/api/tickets/list.php";
inline constexpr const char *ticketComments = "/api/tickets/comments/list.php";
inline constexpr const char *ticketAddComment = "/api/tickets/comments/add.php";
inline constexpr const char *ticketUpload = "/api/tickets/upload.php";
// Opened in the browser with "?attachment_id=" and the id; the app never fetches it.
inline constexpr const char *ticketDownload = "/api/tickets/download.php";

inline constexpr const char *verifizierungList = "/api/member/verifizierung_list.php";
inline constexpr const char *updatePersonalData = "/api/member/update_personal_data.php";
inline constexpr const char *updateFinanzielleSituation =
    "/api/member/update_finanzielle_situation.php";
inline constexpr const char *updateZahlungsdaten = "/api/member/update_zahlungsdaten.php";
inline constexpr const char *updateMitgliedschaftsbeginn =
    "/api/member/update_mitgliedschaftsbeginn.php";
inline constexpr const char *uploadLeistungsbescheid = "/api/member/upload_leistungsbescheid.php";

inline constexpr const char *chatStart = "/api/chat/start.php";
inline constexpr const char *chatSupportStatus = "/api/chat/support_status.php";
inline constexpr const char *chatMessages = "/api/chat/messages.php";
inline constexpr const char *chatSend = "/api/chat/send.php";
inline constexpr const char *chatMarkRead = "/api/chat/mark_read.php";
inline constexpr const char *chatReact = "/api/chat/react.php";
inline constexpr const char *chatUpload = "/api/chat/upload.php";
inline constexpr const char *chatDownload = "/api/chat/download.php";

inline constexpr const char *bugReport = "/api/public/bug_report.php";
// The anonymous support chat; each operation appends its file name ("init.php").
inline constexpr const char *anonymousChat = "/api/public/anonymous_chat/";
// The registration API; each operation appends its file name ("check_status.php").
inline constexpr const char *wizard = "/api/public/wizard/";
inline constexpr const char *changelog = "/api/changelog_mitglieder.php";

inline constexpr const char *deviceRegister = "/api/device/register.php";
inline constexpr const char *deviceValidate = "/api/device/validate.php";

// The batched upload of the queued security events.
inline constexpr const char *securityEvents = "/api/security/tls_failure_test.php";
// The anonymous diagnostics report.
inline constexpr const char *diagnostics = "/api/diagnostic/log.php";
} // namespace Endpoint

// The running operating system's version text, read from the real system.
QString osVersionText();
// The machine's host name.
QString hostName();

} // namespace PlatformIdentity
