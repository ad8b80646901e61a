#include "services/chat/live_chat_attachment.h"

#include "services/chat/live_chat_entry.h"

LiveChatAttachment LiveChatAttachment::fromJson(const nlohmann::ordered_json &item)
{
    LiveChatAttachment attachment;
    if (!item.is_object())
        return attachment;
    if (const auto id = item.find("id"); id != item.end() && !id->is_null()) {
        attachment.hasId = true;
        attachment.id = LiveChatEntry::wholeNumber(*id);
    }
    if (const auto name = item.find("filename"); name != item.end() && name->is_string())
        attachment.filename = QString::fromStdString(name->get<std::string>());
    if (const auto size = item.find("size"); size != item.end())
        attachment.size = LiveChatEntry::wholeNumber(*size).value_or(0);
    if (const auto extension = item.find("extension");
        extension != item.end() && extension->is_string())
        attachment.extension = QString::fromStdString(extension->get<std::string>()).toLower();
    return attachment;
}
