#pragma once

#include <QString>

class FakeBackend;

// What a demo run asks of the backend besides the members' records: the account status (days
// before an unverified account is suspended), the support conversation ("77", as text the way
// the server sends it), the heartbeat and its latency probe, the ticket-notice poll, the push
// token and each demo member's push stream (open, then a keep-alive line every 30 s, as the push
// server keeps it), the log uploads, the start-up report, the diagnostics and security-event
// uploads, the problem report, the version history and the release manifest (an old release: no
// update offered).
class DemoSession
{
public:
    static constexpr int daysRemaining = 8;
    static constexpr const char *conversationId = "77";
    static constexpr int pushKeepAliveMs = 30000;

    static void install(FakeBackend &backend);
    // The push stream's path of a member: "/ntfy/kalvoro_<number in lower case>/json".
    static QString pushStreamPath(const QString &mitgliedernummer);
};
