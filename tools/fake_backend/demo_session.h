#pragma once

class FakeBackend;

// What a signed-in demo member's dashboard asks of the backend besides its records: the account
// status (days before an unverified account is suspended), the support conversation ("77", as
// text the way the server sends it), the heartbeat, the ticket-notice poll, the push token, the
// log upload and the release manifest (an old release: no update offered).
class DemoSession
{
public:
    static constexpr int daysRemaining = 8;
    static constexpr const char *conversationId = "77";

    static void install(FakeBackend &backend);
};
