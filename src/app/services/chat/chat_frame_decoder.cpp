#include "services/chat/chat_frame_decoder.h"

#include "services/chat/chat_frame_fields.h"

#include <exception>
#include <string_view>

namespace ChatFrameDecoder {

namespace {

namespace Fields = ChatFrameFields;
namespace Frames = ChatServerFrame;
using Json = nlohmann::ordered_json;

// Nothing the server sends nests deeper than a few levels. Deeper input is refused before it is
// parsed, so turning a value into text (which recurses) cannot exhaust the stack.
constexpr int chatDecoderNestingLimit = 64;

bool chatDecoderNestingWithin(QByteArrayView bytes, int limit)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : bytes) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

bool chatDecoderIsUrgent(const Json &frame)
{
    const auto urgent = frame.find("urgent");
    if (urgent != frame.end()) {
        if (urgent->is_boolean() && urgent->get<bool>())
            return true;
        // The number 1 in any JSON form (1, 1.0); the text "1" is not urgent.
        if (urgent->is_number() && urgent->get<double>() == 1.0)
            return true;
    }
    return isBoardRole(Fields::anyAsText(frame, "sender_role").value_or(QString()));
}

Frames::Frame chatDecoderRead(const Json &frame, const QString &ownNumber)
{
    const auto typeValue = frame.find("type");
    if (typeValue == frame.end() || !typeValue->is_string())
        return Frames::Ignored{};
    const std::string &type = typeValue->get_ref<const std::string &>();

    if (type == "auth_success")
        return Frames::AuthSuccess{};
    if (type == "auth_error")
        return Frames::AuthError{Fields::text(frame, "error", Frames::AuthError().error)};
    if (type == "new_message") {
        Frames::NewMessage decoded;
        decoded.message = ChatMessage::fromJson(frame, ownNumber);
        decoded.urgent = chatDecoderIsUrgent(frame);
        return decoded;
    }
    if (type == "typing")
        return TypingEvent::fromJson(frame);
    if (type == "new_device_login")
        return NewDeviceLoginEvent::fromJson(frame);
    if (type == "ticket_notification")
        return TicketNotificationEvent::fromJson(frame);
    if (type == "call_offer")
        return CallOfferEvent::fromJson(frame);
    if (type == "call_answer") {
        Frames::CallAnswer decoded;
        decoded.event = CallAnswerEvent::fromJson(frame);
        decoded.answererId = Fields::anyAsText(frame, "answerer_id").value_or(QString());
        return decoded;
    }
    if (type == "call_rejected")
        return CallRejectedEvent::fromJson(frame);
    if (type == "call_ended") {
        Frames::CallEnded decoded;
        decoded.event = CallEndedEvent::fromJson(frame);
        decoded.endedBy = Fields::text(frame, "ended_by");
        decoded.reason = Fields::optionalText(frame, "reason");
        return decoded;
    }
    if (type == "ice_candidate")
        return IceCandidateEvent::fromJson(frame);
    if (type == "call_busy")
        return Frames::CallBusy{Fields::integer(frame, "conversation_id")};
    if (type == "read_receipt")
        return ReadReceiptEvent::fromJson(frame);
    if (type == "message_expired")
        return MessageExpiredEvent::fromJson(frame);
    if (type == "reaction_update")
        return ReactionUpdateEvent::fromJson(frame);
    if (type == "error")
        return Frames::ServerError{Fields::text(frame, "error", Frames::ServerError().error)};
    return Frames::Ignored{QString::fromStdString(type)};
}

} // namespace

ChatServerFrame::Frame decode(QByteArrayView frame, const QString &ownNumber)
{
    if (!chatDecoderNestingWithin(frame, chatDecoderNestingLimit))
        return Frames::Unreadable{
            QStringLiteral("the frame nests deeper than %1 levels").arg(chatDecoderNestingLimit)};
    try {
        const Json parsed = Json::parse(frame.begin(), frame.end());
        if (!parsed.is_object())
            return Frames::Unreadable{QStringLiteral("the frame is not a JSON object")};
        return chatDecoderRead(parsed, ownNumber);
    } catch (const Json::parse_error &error) {
        return Frames::Unreadable{QStringLiteral("the frame is not JSON (")
                                  + QString::fromUtf8(error.what()) + QLatin1Char(')')};
    } catch (const std::exception &error) {
        return Frames::Unreadable{QString::fromUtf8(error.what())};
    }
}

bool isBoardRole(const QString &senderRole)
{
    const QString role = senderRole.toLower();
    for (const char *office : {"vorsitzer", "schatzmeister", "kassierer", "mitgliedergrunder"}) {
        if (role.contains(QLatin1String(office)))
            return true;
    }
    return false;
}

} // namespace ChatFrameDecoder
