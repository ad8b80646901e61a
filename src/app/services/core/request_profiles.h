#pragma once

#include "services/net/header_profile.h"

#include <QString>

// The fixed headers of every kind of request the app sends, in one place. The server tells its
// clients apart by these bytes (some uploads name themselves as the Android client, the ticket
// calls as the desktop build), so they stay exactly as they are.
namespace RequestProfiles {
// The REST calls with a JSON body (the API, device registration, the wizard, the anonymous
// chat, appointments): "Content-Type: application/json" and the app's user agent.
const HeaderProfile &json();
// The same clients' requests without a JSON body (the wizard's reads, the chat upload, the
// latency probe): the user agent only.
const HeaderProfile &plain();
// The benefits-notice upload: the Android client's user agent.
const HeaderProfile &androidUpload();
// The ticket-notification poll: JSON with the Android client's user agent.
const HeaderProfile &androidJson();
// The ticket list and comments: the token and the device key first, then JSON with the desktop
// build's user agent.
const HeaderProfile &ticketsJson();
// The ticket attachment upload: the token and the device key first, then the Android client's
// user agent.
const HeaderProfile &ticketUpload();
// The update manifest: the updater's user agent only.
const HeaderProfile &updateManifest();
// The anonymous diagnostics report: JSON with the desktop build's user agent.
const HeaderProfile &diagnostics();
// The security-event upload: JSON with a user agent that carries the app's version ("unknown"
// when none is known).
HeaderProfile securityEvents(const QString &appVersion);
// The log upload and the start-up report: the content type alone, without a charset or a user
// agent, as the log store has always been reached.
const HeaderProfile &logUpload();
// The push server's line stream.
const HeaderProfile &pushStream();
} // namespace RequestProfiles
