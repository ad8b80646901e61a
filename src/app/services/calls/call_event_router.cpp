#include "services/calls/call_event_router.h"

#include "services/calls/voice_call_service.h"
#include "services/chat/call_answer_event.h"
#include "services/chat/call_ended_event.h"
#include "services/chat/call_rejected_event.h"
#include "services/chat/chat_service.h"
#include "services/chat/ice_candidate_event.h"
#include "utils/coro/detach.h"

CallEventRouter &CallEventRouter::instance()
{
    static CallEventRouter router;
    return router;
}

CallEventRouter::CallEventRouter()
{
    auto &chat = ChatService::instance();
    connect(&chat, &ChatService::callAnswerStream, this, &CallEventRouter::onAnswer);
    connect(&chat, &ChatService::iceCandidateStream, this, &CallEventRouter::onCandidate);
    connect(&chat, &ChatService::callRejectedStream, this, &CallEventRouter::onRejected);
    connect(&chat, &ChatService::callEndedStream, this, &CallEventRouter::onEnded);
    connect(&chat, &ChatService::callBusyStream, this, &CallEventRouter::onBusy);
}

void CallEventRouter::registerHandler(qint64 conversationId, Handler *handler)
{
    unregisterHandler(handler);
    m_handlers.insert(conversationId, handler);
}

void CallEventRouter::unregisterHandler(Handler *handler)
{
    for (auto it = m_handlers.begin(); it != m_handlers.end();) {
        if (it.value() == handler)
            it = m_handlers.erase(it);
        else
            ++it;
    }
}

void CallEventRouter::resetForTests()
{
    instance().m_handlers.clear();
}

bool CallEventRouter::engineOwns(qint64 conversationId)
{
    const auto &engine = VoiceCallService::instance();
    return engine.callState() != CallState::idle && engine.conversationId() == conversationId;
}

void CallEventRouter::onAnswer(const CallAnswerEvent &event)
{
    if (auto *handler = m_handlers.value(event.conversationId))
        handler->onCallAnswer(event);
    else if (engineOwns(event.conversationId))
        detach(VoiceCallService::instance().handleCallAnswer(event.sdp, event.sdpType),
               "CallEventRouter answer");
}

void CallEventRouter::onCandidate(const IceCandidateEvent &event)
{
    if (auto *handler = m_handlers.value(event.conversationId))
        handler->onIceCandidate(event);
    else if (engineOwns(event.conversationId))
        detach(VoiceCallService::instance().handleIceCandidate(event.candidate, event.sdpMid,
                                                               event.sdpMLineIndex),
               "CallEventRouter candidate");
}

void CallEventRouter::onRejected(const CallRejectedEvent &event)
{
    if (auto *handler = m_handlers.value(event.conversationId))
        handler->onCallRejected(event);
    else if (engineOwns(event.conversationId))
        VoiceCallService::instance().handleCallRejected(event.reason);
}

void CallEventRouter::onEnded(const CallEndedEvent &event)
{
    if (auto *handler = m_handlers.value(event.conversationId))
        handler->onCallEnded(event);
    else if (engineOwns(event.conversationId))
        VoiceCallService::instance().handleCallEnded();
}

void CallEventRouter::onBusy(qint64 conversationId)
{
    if (auto *handler = m_handlers.value(conversationId))
        handler->onCallBusy(conversationId);
    else if (engineOwns(conversationId))
        VoiceCallService::instance().handleCallEnded();
}
