#pragma once

#include <QLatin1String>

// Every key the app keeps between starts, in one place, with who writes and who reads it.
// Credentials and identifiers that let someone act as the member or the applicant go only to
// the secure key store (`secureStorage`); the preferences store holds choices and other
// non-secret values.

namespace SecureKeys {

// The bearer access token. Written by ApiService.saveTokens (auto-login, login after an
// immediate or a board approval, token refresh); read by ApiService.loadTokens during start-up
// once the device check succeeded; removed by ApiService.clearTokens (logout, refresh answered
// 401). Read at each request by the ticket and appointment clients, the push service, the
// ticket-notification poll, the chat socket and the relay-credential fetch.
inline constexpr QLatin1String accessToken{"access_token"};

// The refresh token ("" when the login answer carries none). Written by ApiService.saveTokens;
// read by ApiService.loadTokens and by the appointment client's retry after a 401; removed by
// ApiService.clearTokens.
inline constexpr QLatin1String refreshToken{"refresh_token"};

// The device key issued by device registration. Written by device registration; read by
// DeviceKeyService.initialize; removed by the device service when validation finds the key
// invalid. Read at each request by ApiService, the wizard, ticket and appointment clients, the
// ticket-notification poll and the security-event reporter.
inline constexpr QLatin1String deviceKey{"device_key"};

// The device id: "MAC_" + 32 hexadecimal digits once registration wrote it, 32 lower-case
// hexadecimal digits when the logger made it. Written by device registration and by
// LoggerService.init when missing; read by DeviceKeyService.initialize and LoggerService.init;
// removed together with the device key.
inline constexpr QLatin1String deviceId{"device_id"};

// The member number of the last successful sign-in. Written by the login page after an
// immediate or a board approval; read by the welcome and login pages' auto-login and by
// ApiService.submitBugReport; removed by the dashboard's logout.
inline constexpr QLatin1String approvalMitgliedernummer{"approval_mitgliedernummer"};

// The approval token of a board-approved login answer, only when the answer has one. Written
// by the login page after a board approval; read by nothing; removed by the dashboard's logout.
inline constexpr QLatin1String approvalToken{"approval_token"};

// JSON array of the queued security events. Written by SecurityEventReporter after recording
// an event and after each accepted batch (an empty queue as "[]"); read by
// SecurityEventReporter.start; never removed.
inline constexpr QLatin1String securityEventQueue{"security_event_queue_v1"};

// "true" once the question for network-details access was settled. Written and read by
// NetworkSecurityBanner (it asks only while the value is not "true"); never removed.
inline constexpr QLatin1String securityPermissionAsked{"security_perm_asked_v1"};

// The membership applicant's anonymous id: 32 lower-case hexadecimal digits from 16
// secure-random bytes; a stored value shorter than 16 characters is replaced. It identifies
// the applicant's pending application, so it is kept with the credentials rather than in the
// preferences. Written and read by the membership wizard; removed by the wizard's local reset.
inline constexpr QLatin1String wizardAnonymousId{"wizard_anonymous_id"};

} // namespace SecureKeys

namespace PreferenceKeys {

// Text: the interface language code, lower case, one of the 28 of AppLanguage. Written by
// LanguageService.setLanguage; read by LanguageService.load at start-up (a value outside the
// 28 is ignored).
inline constexpr QLatin1String appLocale{"app_locale_v1"};

// Bool: true once the diagnostics consent was answered. Written by the consent dialog; read by
// the consent check, which shows the dialog unless the value is true.
inline constexpr QLatin1String diagnosticAsked{"diagnostic_asked"};

// Bool: the user's diagnostics consent. Written by the consent dialog; read by the consent
// check (absent counts as false).
inline constexpr QLatin1String diagnosticEnabled{"diagnostic_enabled"};

// Text: 32 lower-case hexadecimal digits from 16 secure-random bytes. Written by
// DiagnosticService when absent or empty; read by DiagnosticService.
inline constexpr QLatin1String diagnosticAnonymousId{"diagnostic_anonymous_id"};

// Bool: true. Written by UpdateService.setAutoUpdateEnabled (from the update dialog); read by
// nothing.
inline constexpr QLatin1String autoUpdateAsked{"auto_update_asked"};

// Bool: whether updates are installed automatically. Written by
// UpdateService.setAutoUpdateEnabled; read by UpdateService.isAutoUpdateEnabled (absent counts
// as false), which the profile dialog uses.
inline constexpr QLatin1String autoUpdateEnabled{"auto_update_enabled"};

// Text: the local date of the last daily update check, the first ten characters of an
// ISO-8601 time stamp (2026-12-15). Written and read by the legal footer's daily check, which
// checks again only when the stored date differs from today's.
inline constexpr QLatin1String lastUpdateCheck{"last_update_check"};

// Text: the signed-in member's number. Written by TicketNotificationService.start; read by the
// background ticket poll (mobile platforms only).
inline constexpr QLatin1String currentMitgliedernummer{"current_mitgliedernummer"};

// Text: a bearer token. Nothing writes it, and nothing may: tokens live in the secure key
// store. Read by the background ticket poll (mobile platforms only), which then sends no
// bearer token.
inline constexpr QLatin1String authToken{"auth_token"};

// Text: a device key. Nothing writes it, and nothing may: the device key lives in the secure
// key store. Read by the background ticket poll (mobile platforms only), which then sends no
// device key.
inline constexpr QLatin1String deviceKey{"device_key"};

// Text: ISO-8601 local date and time of midnight on the day the applicant turns 16. Written by
// the wizard's age gate; read by the wizard; removed once that moment has passed.
inline constexpr QLatin1String wizardBlockedUnder16Until{"wizard_blocked_under16_until"};

// Text: 32 lower-case hexadecimal digits from 16 secure-random bytes; a stored value shorter
// than 16 characters is replaced. Written and read by the anonymous chat.
inline constexpr QLatin1String anonymousChatId{"anonymous_chat_id"};

// Text: ISO-8601 UTC time stamp of the first opening of the anonymous chat, written once.
// Written and read by the anonymous chat.
inline constexpr QLatin1String anonymousChatFirstOpenAt{"anonymous_chat_first_open_at"};

// Texts of the current language for the background connection's notices (mobile platforms
// only). Written by the dashboard the first time its page is set up, each from the catalogue
// key named after it; read by the background connection.
inline constexpr QLatin1String l10nNotifNewMessageFrom{
    "l10n_notifNewMessageFrom"}; // notifNewMessageFrom
inline constexpr QLatin1String l10nNotifUrgentPrefix{"l10n_notifUrgentPrefix"}; // notifUrgentPrefix
inline constexpr QLatin1String l10nNotifIncomingCall{"l10n_notifIncomingCall"}; // notifIncomingCall
inline constexpr QLatin1String l10nNotifCallingYou{"l10n_notifCallingYou"};     // notifCallingYou
inline constexpr QLatin1String l10nNotifConnected{"l10n_notifConnected"};       // notifConnected
inline constexpr QLatin1String l10nNotifReconnecting{"l10n_notifReconnecting"}; // errorConnecting
inline constexpr QLatin1String l10nNotifWaitingLogin{"l10n_notifWaitingLogin"}; // welcomeLoading
inline constexpr QLatin1String l10nUnknown{"l10n_unknown"};                     // unknown

} // namespace PreferenceKeys
