#pragma once

#include "services/chat/call_answer_event.h"
#include "services/chat/call_ended_event.h"
#include "services/chat/call_offer_event.h"
#include "services/chat/call_rejected_event.h"
#include "services/chat/chat_message.h"
#include "services/chat/ice_candidate_event.h"
#include "services/chat/message_expired_event.h"
#include "services/chat/new_device_login_event.h"
#include "services/chat/reaction_update_event.h"
#include "services/chat/read_receipt_event.h"
#include "services/chat/ticket_notification_event.h"
#include "services/chat/typing_event.h"

#include <QString>

#include <optional>
#include <variant>

// What one frame of the chat server means, read once (ChatFrameDecoder::decode). Frames that
// carry an event record decode to that record; the others to the small types below.
namespace ChatServerFrame {

// "auth_success": the socket speaks for the member (or guest) now.
struct AuthSuccess
{
};
// "auth_error": the server refused the "auth".
struct AuthError
{
    QString error = QStringLiteral("Authentication failed");
};
// "new_message", with the server's or the board's urgency.
struct NewMessage
{
    ChatMessage message;
    // "urgent" is JSON true or the number 1, or the sender's role names a board office.
    bool urgent = false;
};
// "call_answer", with the answering side's id for the log.
struct CallAnswer
{
    CallAnswerEvent event;
    QString answererId; // "answerer_id" turned into text
};
// "call_ended", with who ended it and why, for the log.
struct CallEnded
{
    CallEndedEvent event;
    QString endedBy;               // "ended_by"
    std::optional<QString> reason; // "reason"
};
// "call_busy": the peer is in another call.
struct CallBusy
{
    qint64 conversationId = 0;
};
// "error": a failure the server reports.
struct ServerError
{
    QString error = QStringLiteral("Unknown error");
};
// A frame that means nothing to this client: "joined", "user_joined", "pong", an unknown type.
struct Ignored
{
    QString type;
};
// A frame that could not be read: not JSON, not an object, or a key of the wrong JSON type.
struct Unreadable
{
    QString error;
};

using Frame =
    std::variant<AuthSuccess, AuthError, NewMessage, TypingEvent, NewDeviceLoginEvent,
                 TicketNotificationEvent, CallOfferEvent, CallAnswer, CallRejectedEvent, CallEnded,
                 IceCandidateEvent, CallBusy, ReadReceiptEvent, MessageExpiredEvent,
                 ReactionUpdateEvent, ServerError, Ignored, Unreadable>;

} // namespace ChatServerFrame
