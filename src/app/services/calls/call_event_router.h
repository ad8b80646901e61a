#pragma once

#include <QHash>
#include <QObject>

struct CallAnswerEvent;
struct CallEndedEvent;
struct CallRejectedEvent;
struct IceCandidateEvent;

// The one subscriber of the chat socket's call events (answers, candidates, rejections, ends,
// "busy"). A screen that handles the calls of a conversation itself (the open live chat)
// registers a handler for it and gets that conversation's events; every other event goes to
// the call engine when it belongs to the engine's conversation ("busy" ends the call there),
// and is dropped otherwise. So each event reaches the engine exactly once, whichever page is
// shown, and a call accepted with the live chat closed still gets its candidates and its end.
// Offers are not routed here: the dashboard decides whether one rings.
class CallEventRouter : public QObject
{
    Q_OBJECT

public:
    class Handler
    {
    public:
        virtual ~Handler() = default;
        virtual void onCallAnswer(const CallAnswerEvent &event) = 0;
        virtual void onIceCandidate(const IceCandidateEvent &event) = 0;
        virtual void onCallRejected(const CallRejectedEvent &event) = 0;
        virtual void onCallEnded(const CallEndedEvent &event) = 0;
        virtual void onCallBusy(qint64 conversationId) = 0;
    };

    static CallEventRouter &instance();

    // The handler gets the events of the conversation until it is unregistered (or replaced by
    // another registration for the same conversation). The handler must unregister before it
    // is destroyed.
    void registerHandler(qint64 conversationId, Handler *handler);
    void unregisterHandler(Handler *handler);
    bool hasHandler(qint64 conversationId) const { return m_handlers.contains(conversationId); }

    // Drops every registration (the subscription to the chat service stays).
    static void resetForTests();

private:
    CallEventRouter();

    void onAnswer(const CallAnswerEvent &event);
    void onCandidate(const IceCandidateEvent &event);
    void onRejected(const CallRejectedEvent &event);
    void onEnded(const CallEndedEvent &event);
    void onBusy(qint64 conversationId);
    // Whether the engine's current call (ringing, calling or in call) is in the conversation.
    static bool engineOwns(qint64 conversationId);

    QHash<qint64, Handler *> m_handlers;
};
