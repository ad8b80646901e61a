#include "services/calls/call_event_router.h"
#include "services/calls/voice_call_service.h"
#include "services/chat/call_answer_event.h"
#include "services/chat/call_ended_event.h"
#include "services/chat/call_rejected_event.h"
#include "services/chat/chat_service.h"
#include "services/chat/ice_candidate_event.h"
#include "services/core/logger_service.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;

namespace call_event_router_test {

enum class Kind { answer, candidate, rejected, ended, busy };

const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::answer:
        return "answer";
    case Kind::candidate:
        return "candidate";
    case Kind::rejected:
        return "rejected";
    case Kind::ended:
        return "ended";
    case Kind::busy:
        return "busy";
    }
    return "?";
}

// What a screen's handler was given: the kinds and their conversations.
class RecordingHandler : public CallEventRouter::Handler
{
public:
    void onCallAnswer(const CallAnswerEvent &event) override
    {
        got.append({Kind::answer, event.conversationId});
    }
    void onIceCandidate(const IceCandidateEvent &event) override
    {
        got.append({Kind::candidate, event.conversationId});
    }
    void onCallRejected(const CallRejectedEvent &event) override
    {
        got.append({Kind::rejected, event.conversationId});
    }
    void onCallEnded(const CallEndedEvent &event) override
    {
        got.append({Kind::ended, event.conversationId});
    }
    void onCallBusy(qint64 conversationId) override { got.append({Kind::busy, conversationId}); }

    QList<QPair<Kind, qint64>> got;
};

void emitEvent(Kind kind, qint64 conversation)
{
    ChatService &chat = ChatService::instance();
    switch (kind) {
    case Kind::answer: {
        CallAnswerEvent event;
        event.conversationId = conversation;
        event.sdp = QStringLiteral("v=0\r\n");
        Q_EMIT chat.callAnswerStream(event);
        break;
    }
    case Kind::candidate: {
        IceCandidateEvent event;
        event.conversationId = conversation;
        event.candidate = QStringLiteral("candidate:1 1 UDP 1 127.0.0.1 5 typ relay");
        event.sdpMid = QStringLiteral("audio0");
        Q_EMIT chat.iceCandidateStream(event);
        break;
    }
    case Kind::rejected: {
        CallRejectedEvent event;
        event.conversationId = conversation;
        Q_EMIT chat.callRejectedStream(event);
        break;
    }
    case Kind::ended: {
        CallEndedEvent event;
        event.conversationId = conversation;
        Q_EMIT chat.callEndedStream(event);
        break;
    }
    case Kind::busy:
        Q_EMIT chat.callBusyStream(conversation);
        break;
    }
    spinFor(10ms);
}

bool logged(const QString &text)
{
    for (const LogEntry &entry : LoggerService::instance().buffer()) {
        if (entry.message.contains(text))
            return true;
    }
    return false;
}

// Whether the ringing engine (conversation 42) was handed the event: each kind leaves its own
// trace ("busy" and the end both return it to idle).
bool engineGot(Kind kind)
{
    const VoiceCallService &engine = VoiceCallService::instance();
    switch (kind) {
    case Kind::answer:
        return logged(QStringLiteral("handleCallAnswer()"));
    case Kind::candidate:
        return engine.pendingCandidateCount() > 0;
    case Kind::rejected:
        return logged(QStringLiteral("handleCallRejected()"));
    case Kind::ended:
    case Kind::busy:
        return engine.callState() == CallState::idle;
    }
    return false;
}

} // namespace call_event_router_test

using namespace call_event_router_test;

class CallEventRouterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CallEventRouter::instance();
        fresh();
    }
    void TearDown() override
    {
        CallEventRouter::resetForTests();
        VoiceCallService::resetForTests();
    }
    // The engine rings for conversation 42 and has been handed nothing yet.
    void fresh()
    {
        CallEventRouter::resetForTests();
        VoiceCallService::resetForTests();
        VoiceCallService::instance().handleIncomingCall(42, QStringLiteral("Support"));
        LoggerService::instance().resetForTests();
    }
};

TEST_F(CallEventRouterTest, EachEventGoesToTheRegisteredScreenOrToTheEngineThatOwnsIt)
{
    struct Row
    {
        const char *name;
        std::optional<qint64> registered; // the conversation a screen registered for
        qint64 event;                     // the event's conversation
        bool screen;                      // the screen gets it
        bool engine;                      // the engine gets it
    };
    const Row rows[] = {
        {"screen for the conversation", 42, 42, true, false},
        {"no screen, engine's conversation", std::nullopt, 42, false, true},
        {"no screen, another conversation", std::nullopt, 77, false, false},
        {"screen for another conversation", 77, 42, false, true},
        {"screen's conversation, engine elsewhere", 77, 77, true, false},
    };
    for (const Row &row : rows) {
        for (Kind kind : {Kind::answer, Kind::candidate, Kind::rejected, Kind::ended, Kind::busy}) {
            SCOPED_TRACE(std::string(row.name) + " / " + kindName(kind));
            fresh();
            RecordingHandler handler;
            if (row.registered)
                CallEventRouter::instance().registerHandler(*row.registered, &handler);
            emitEvent(kind, row.event);
            if (row.screen) {
                ASSERT_EQ(handler.got.size(), 1);
                EXPECT_EQ(handler.got.first().first, kind);
                EXPECT_EQ(handler.got.first().second, row.event);
            } else {
                EXPECT_TRUE(handler.got.isEmpty());
            }
            EXPECT_EQ(engineGot(kind), row.engine);
            CallEventRouter::instance().unregisterHandler(&handler);
        }
    }
}

TEST_F(CallEventRouterTest, AnIdleEngineOwnsNoConversation)
{
    VoiceCallService::resetForTests();
    LoggerService::instance().resetForTests();
    emitEvent(Kind::answer, 42);
    emitEvent(Kind::rejected, 42);
    EXPECT_FALSE(logged(QStringLiteral("handleCallAnswer()")));
    EXPECT_FALSE(logged(QStringLiteral("handleCallRejected()")));
}

TEST_F(CallEventRouterTest, AfterUnregisteringTheEngineGetsTheEventsAgain)
{
    RecordingHandler handler;
    auto &router = CallEventRouter::instance();
    router.registerHandler(42, &handler);
    EXPECT_TRUE(router.hasHandler(42));
    emitEvent(Kind::candidate, 42);
    EXPECT_EQ(handler.got.size(), 1);
    EXPECT_EQ(VoiceCallService::instance().pendingCandidateCount(), 0);

    router.unregisterHandler(&handler);
    EXPECT_FALSE(router.hasHandler(42));
    emitEvent(Kind::candidate, 42);
    EXPECT_EQ(VoiceCallService::instance().pendingCandidateCount(), 1);
    emitEvent(Kind::ended, 42);
    EXPECT_EQ(handler.got.size(), 1);
    EXPECT_EQ(VoiceCallService::instance().callState(), CallState::idle);

    // A second registration for the same handler moves it: one conversation at a time.
    fresh();
    router.registerHandler(77, &handler);
    router.registerHandler(42, &handler);
    EXPECT_FALSE(router.hasHandler(77));
    emitEvent(Kind::busy, 42);
    EXPECT_EQ(handler.got.size(), 2);
    EXPECT_EQ(VoiceCallService::instance().callState(), CallState::ringing);
    router.unregisterHandler(&handler);
}
