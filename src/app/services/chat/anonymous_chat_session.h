#pragma once

#include <QString>

// An open chat of a visitor without an account: the guest number the server gave it (the chat
// socket is authenticated with it), the visitor's display name and the conversation.
struct AnonymousChatSession
{
    QString mitgliedernummer;
    QString name;
    qint64 conversationId = 0;
};
