#pragma once

#include <QString>

// Literal values the backend sees, kept byte for byte in one place. The server knows this
// client as the macOS build, so the platform text stays "macos" on every desktop.
namespace PlatformIdentity {

inline constexpr const char *platform = "macos";

namespace Endpoint {
inline constexpr const char *startupReport = "/api/logs/mitglieder_macos.php";
inline constexpr const char *startupReportFlatpak = "/api/logs/mitglieder_flatpack.php";
// The periodic log upload; the server keeps this one path for every platform.
inline constexpr const char *logUpload = "/api/logs/mitglieder_android.php";
// The batched upload of the queued security events.
inline constexpr const char *securityEvents = "/api/security/tls_failure_test.php";
// The anonymous diagnostics report.
inline constexpr const char *diagnostics = "/api/diagnostic/log.php";
} // namespace Endpoint

namespace UserAgent {
// Followed by the app version, or by "unknown" (security-event upload).
inline constexpr const char *appPrefix = "KALVORO-Mitglied/";
// The diagnostics report names the desktop build, never a version.
inline constexpr const char *diagnostics = "KALVORO-Mitglieder-macos/1.0";
} // namespace UserAgent

// The running operating system's version text, read from the real system.
QString osVersionText();
// The machine's host name.
QString hostName();

} // namespace PlatformIdentity
