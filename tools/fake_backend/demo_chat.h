#pragma once

class FakeBackend;

// The live support chat of the demo: each member's conversation (42) whose history, sent texts,
// uploads, reactions and read marks are kept while the backend runs, the attachments' downloads
// and a support team that is online. The member's own messages carry the member's name as their
// sender, as the server gives it. Sent texts are broadcast on the chat socket as the server does.
class DemoChat
{
public:
    static constexpr long long conversationId = 42;
    static void install(FakeBackend &backend);
};
