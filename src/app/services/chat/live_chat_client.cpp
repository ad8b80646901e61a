#include "services/chat/live_chat_client.h"

#include "services/api/api_service.h"
#include "services/net/api_result.h"
#include "services/session/network_info_service.h"
#include "utils/download_files.h"

using Json = LiveChatClient::Json;

QCoro::Task<LiveChatClient::Started> LiveChatClient::start(QString mitgliedernummer)
{
    const Json answer = co_await ApiService::instance().startChat(mitgliedernummer);
    co_return readStart(answer);
}

QCoro::Task<LiveChatClient::History> LiveChatClient::history(qint64 conversationId,
                                                             QString mitgliedernummer)
{
    const Json answer =
        co_await ApiService::instance().getChatMessages(conversationId, mitgliedernummer);
    co_return readHistory(answer);
}

QCoro::Task<LiveChatClient::Sent> LiveChatClient::send(qint64 conversationId,
                                                       QString mitgliedernummer, QString text,
                                                       QString memberName)
{
    const Json answer =
        co_await ApiService::instance().sendChatMessage(conversationId, mitgliedernummer, text);
    co_return readSent(answer, text, memberName);
}

QCoro::Task<LiveChatClient::Marked>
LiveChatClient::markRead(qint64 conversationId, QList<qint64> messageIds, QString mitgliedernummer)
{
    const Json answer = co_await ApiService::instance().markMessagesRead(conversationId, messageIds,
                                                                         mitgliedernummer);
    co_return readMarked(answer);
}

QCoro::Task<bool> LiveChatClient::react(qint64 conversationId, qint64 messageId,
                                        QString mitgliedernummer, QString reaction)
{
    const Json answer = co_await ApiService::instance().reactToMessage(
        conversationId, messageId, mitgliedernummer, reaction);
    co_return ApiResult::isSuccess(answer);
}

QCoro::Task<LiveChatClient::Uploaded>
LiveChatClient::upload(qint64 conversationId, QStringList filePaths,
                       std::optional<QString> message, QString mitgliedernummer,
                       QString memberName)
{
    const Json answer = co_await ApiService::instance().uploadChatAttachments(
        conversationId, filePaths, message, mitgliedernummer);
    co_return readUploaded(answer, memberName);
}

QCoro::Task<LiveChatClient::Downloaded> LiveChatClient::download(qint64 attachmentId,
                                                                 QString mitgliedernummer)
{
    const Json answer =
        co_await ApiService::instance().downloadChatAttachment(attachmentId, mitgliedernummer);
    co_return readDownloaded(answer);
}

QCoro::Task<std::optional<SupportStatus>> LiveChatClient::supportStatus()
{
    const Json answer = co_await ApiService::instance().getSupportStatus();
    co_return SupportStatus::read(answer);
}

QCoro::Task<LiveChatClient::NetworkReading> LiveChatClient::networkReading()
{
    const Json info = co_await NetworkInfoService::instance().getNetworkInfo();
    co_return readNetwork(info);
}

// ---- readers

LiveChatClient::Started LiveChatClient::readStart(const Json &answer)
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

LiveChatClient::History LiveChatClient::readHistory(const Json &answer)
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

LiveChatClient::Sent LiveChatClient::readSent(const Json &answer, const QString &text,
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

LiveChatClient::Marked LiveChatClient::readMarked(const Json &answer)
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

LiveChatClient::Uploaded LiveChatClient::readUploaded(const Json &answer,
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

LiveChatClient::Downloaded LiveChatClient::readDownloaded(const Json &answer)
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

LiveChatClient::NetworkReading LiveChatClient::readNetwork(const Json &info)
{
    NetworkReading reading;
    reading.connectionType =
        ApiResult::text(info, "connection_type").value_or(QStringLiteral("unknown"));
    reading.latency = int(ApiResult::integer(info, "latency_ms").value_or(-1));
    reading.quality = ApiResult::text(info, "quality").value_or(QStringLiteral("offline"));
    return reading;
}
