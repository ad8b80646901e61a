#include "services/chat/live_chat_answers.h"

#include "services/net/api_result.h"
#include "utils/download_files.h"

using Json = LiveChatAnswers::Json;

LiveChatAnswers::Started LiveChatAnswers::readStart(const Json &answer)
{
    Started started;
    started.success = ApiResult::isSuccess(answer);
    if (!started.success) {
        started.message = ApiResult::text(answer, "message");
        return started;
    }
    if (const Json *id = ApiResult::member(answer, "conversation_id"))
        started.conversationId = LiveChatEntry::wholeNumber(*id);
    return started;
}

LiveChatAnswers::History LiveChatAnswers::readHistory(const Json &answer)
{
    History history;
    history.success = ApiResult::isSuccess(answer);
    if (!history.success) {
        const QString message = ApiResult::message(answer);
        if (!message.isEmpty())
            history.message = message;
        return history;
    }
    if (const Json *messages = ApiResult::list(answer, "messages")) {
        for (const Json &item : *messages) {
            if (item.is_object())
                history.entries.append(LiveChatEntry::fromHistory(item));
        }
    }
    return history;
}

LiveChatAnswers::Sent LiveChatAnswers::readSent(const Json &answer, const QString &text,
                                                const QString &memberName)
{
    Sent sent;
    sent.success = ApiResult::isSuccess(answer);
    if (!sent.success) {
        sent.message = ApiResult::text(answer, "message");
        return sent;
    }
    std::optional<qint64> id;
    if (const Json *found = ApiResult::payload(answer, "message_id"))
        id = LiveChatEntry::wholeNumber(*found);
    std::optional<QString> created;
    if (const Json *found = ApiResult::payload(answer, "created_at"); found && found->is_string())
        created = QString::fromStdString(found->get<std::string>());
    sent.entry = LiveChatEntry::own(id, text, memberName, created);
    return sent;
}

LiveChatAnswers::Marked LiveChatAnswers::readMarked(const Json &answer)
{
    Marked marked;
    marked.success = ApiResult::isSuccess(answer);
    if (!marked.success)
        return marked;
    const Json *returned = ApiResult::payload(answer, "messages");
    if (!returned || !returned->is_array())
        return marked;
    for (const Json &item : *returned) {
        if (!item.is_object())
            continue;
        const auto id = item.find("id");
        const auto expiry = item.find("expires_at");
        if (id == item.end() || expiry == item.end() || !expiry->is_string())
            continue;
        const std::optional<qint64> number = LiveChatEntry::wholeNumber(*id);
        // The first mention of a message counts.
        if (number && !marked.expiries.contains(*number))
            marked.expiries.insert(*number, QString::fromStdString(expiry->get<std::string>()));
    }
    return marked;
}

LiveChatAnswers::Uploaded LiveChatAnswers::readUploaded(const Json &answer,
                                                        const QString &memberName)
{
    Uploaded uploaded;
    uploaded.success = ApiResult::isSuccess(answer);
    if (!uploaded.success) {
        uploaded.message = ApiResult::text(answer, "message");
        return uploaded;
    }
    const Json *payload = ApiResult::object(answer, "data");
    const Json &sent = payload ? *payload : answer;
    std::optional<qint64> id;
    if (const Json *found = ApiResult::member(sent, "message_id"))
        id = LiveChatEntry::wholeNumber(*found);
    const std::optional<QString> text = ApiResult::text(sent, "message");
    std::optional<QString> created;
    if (const Json *found = ApiResult::member(sent, "created_at"); found && found->is_string())
        created = QString::fromStdString(found->get<std::string>());
    LiveChatEntry entry = LiveChatEntry::own(id, text.value_or(QString()), memberName, created);
    entry.status = QStringLiteral("sent");
    if (const Json *attachments = ApiResult::list(sent, "attachments")) {
        for (const Json &attachment : *attachments)
            entry.attachments.append(LiveChatAttachment::fromJson(attachment));
    }
    uploaded.entry = entry;
    uploaded.announcement = text.value_or(QStringLiteral("[Dateien]"));
    return uploaded;
}

LiveChatAnswers::Downloaded LiveChatAnswers::readDownloaded(const Json &answer)
{
    Downloaded downloaded;
    downloaded.success = ApiResult::isSuccess(answer);
    if (!downloaded.success) {
        downloaded.message = ApiResult::text(answer, "message");
        return downloaded;
    }
    std::optional<QString> content = ApiResult::text(answer, "content");
    if (!content) {
        if (const Json *inner = ApiResult::object(answer, "data")) {
            content = ApiResult::text(*inner, "content");
            if (!content)
                content = ApiResult::text(*inner, "file_data");
        }
    }
    if (const Json *filename = ApiResult::payload(answer, "filename"))
        downloaded.filename = ApiResult::textValue(*filename);
    if (content) {
        downloaded.content = DownloadFiles::decodeBase64(content->toLatin1());
        downloaded.undecodable = !downloaded.content;
    }
    return downloaded;
}

LiveChatAnswers::NetworkReading LiveChatAnswers::readNetwork(const Json &info)
{
    NetworkReading reading;
    reading.connectionType =
        ApiResult::text(info, "connection_type").value_or(QStringLiteral("unknown"));
    reading.latency = int(ApiResult::integer(info, "latency_ms").value_or(-1));
    reading.quality = ApiResult::text(info, "quality").value_or(QStringLiteral("offline"));
    return reading;
}
