#include "services/chat/live_chat_client.h"

#include "services/api/api_service.h"
#include "services/session/network_info_service.h"

using Json = LiveChatAnswers::Json;

QCoro::Task<LiveChatClient::Started> LiveChatClient::start(QString mitgliedernummer)
{
    const Json answer = co_await ApiService::instance().startChat(mitgliedernummer);
    co_return LiveChatAnswers::readStart(answer);
}

QCoro::Task<LiveChatClient::History> LiveChatClient::history(qint64 conversationId,
                                                             QString mitgliedernummer)
{
    const Json answer =
        co_await ApiService::instance().getChatMessages(conversationId, mitgliedernummer);
    co_return LiveChatAnswers::readHistory(answer);
}

QCoro::Task<LiveChatClient::Sent> LiveChatClient::send(qint64 conversationId,
                                                       QString mitgliedernummer, QString text,
                                                       QString memberName)
{
    const Json answer =
        co_await ApiService::instance().sendChatMessage(conversationId, mitgliedernummer, text);
    co_return LiveChatAnswers::readSent(answer, text, memberName);
}

QCoro::Task<LiveChatClient::Marked>
LiveChatClient::markRead(qint64 conversationId, QList<qint64> messageIds, QString mitgliedernummer)
{
    const Json answer = co_await ApiService::instance().markMessagesRead(conversationId, messageIds,
                                                                         mitgliedernummer);
    co_return LiveChatAnswers::readMarked(answer);
}

QCoro::Task<bool> LiveChatClient::react(qint64 conversationId, qint64 messageId,
                                        QString mitgliedernummer, QString reaction)
{
    const Json answer = co_await ApiService::instance().reactToMessage(conversationId, messageId,
                                                                       mitgliedernummer, reaction);
    co_return ApiResult::isSuccess(answer);
}

QCoro::Task<LiveChatClient::Uploaded>
LiveChatClient::upload(qint64 conversationId, QStringList filePaths, std::optional<QString> message,
                       QString mitgliedernummer, QString memberName)
{
    const Json answer = co_await ApiService::instance().uploadChatAttachments(
        conversationId, filePaths, message, mitgliedernummer);
    co_return LiveChatAnswers::readUploaded(answer, memberName);
}

QCoro::Task<LiveChatClient::Downloaded> LiveChatClient::download(qint64 attachmentId,
                                                                 QString mitgliedernummer)
{
    const Json answer =
        co_await ApiService::instance().downloadChatAttachment(attachmentId, mitgliedernummer);
    co_return LiveChatAnswers::readDownloaded(answer);
}

QCoro::Task<std::optional<SupportStatus>> LiveChatClient::supportStatus()
{
    const Json answer = co_await ApiService::instance().getSupportStatus();
    co_return SupportStatus::read(answer);
}

QCoro::Task<LiveChatClient::NetworkReading> LiveChatClient::networkReading()
{
    const Json info = co_await NetworkInfoService::instance().getNetworkInfo();
    co_return LiveChatAnswers::readNetwork(info);
}
