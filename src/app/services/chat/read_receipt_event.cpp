#include "services/chat/read_receipt_event.h"

#include "services/chat/chat_frame_fields.h"

namespace Fields = ChatFrameFields;

ReadReceiptEvent ReadReceiptEvent::fromJson(const nlohmann::ordered_json &frame)
{
    ReadReceiptEvent event;
    const auto expires = frame.find("expires");
    if (expires != frame.end() && expires->is_object()) {
        for (auto entry = expires->begin(); entry != expires->end(); ++entry) {
            const QString messageId = QString::fromStdString(entry.key());
            if (entry.value().is_string())
                event.expires.insert(messageId, Fields::valueAsText(entry.value()));
            else
                event.expires.insert(messageId, std::nullopt);
        }
    }
    event.conversationId = Fields::integer(frame, "conversation_id");
    event.messageIds = Fields::integerList(frame, "message_ids");
    event.status = Fields::text(frame, "status", event.status);
    Fields::checkText(frame, "read_by");
    Fields::checkText(frame, "timestamp");
    return event;
}
