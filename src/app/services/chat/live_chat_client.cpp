#include "services/chat/live_chat_client.h"

#include "services/api/api_service.h"
#include "services/net/api_result.h"
#include "services/session/network_info_service.h"
#include "utils/download_files.h"

#include <exception>
#include <type_traits>
#include <utility>

using Json = LiveChatAnswers::Json;

namespace {

// Reads a fetched answer with `read`: what the fetch failed with, what the reader threw, and an
// answer without "success" (a refusal, with the server's "message") become the failure.
template <typename T, typename... Args>
ServiceAnswer<T> liveChatRead(const ServiceAnswer<Json> &fetched, T (*read)(const Json &, Args...),
                              std::type_identity_t<Args>... args)
{
    if (!fetched)
        return fetched.failure();
    try {
        T answer = read(fetched.value(), args...);
        if (!answer.success)
            return ServiceFailure::refused(answer.message);
        return answer;
    } catch (...) {
        return ServiceFailure::fromException(std::current_exception());
    }
}

ServiceAnswer<SupportStatus> liveChatSupportStatus(const ServiceAnswer<Json> &fetched)
{
    if (!fetched)
        return fetched.failure();
    try {
        std::optional<SupportStatus> status = SupportStatus::read(fetched.value());
        if (!status)
            return ServiceFailure::refused();
        return std::move(*status);
    } catch (...) {
        return ServiceFailure::fromException(std::current_exception());
    }
}

} // namespace

QCoro::Task<ServiceAnswer<LiveChatClient::Started>> LiveChatClient::start(QString mitgliedernummer)
{
    const ServiceAnswer<Json> fetched =
        co_await serviceAnswerOf(ApiService::instance().startChat(mitgliedernummer));
    co_return liveChatRead(fetched, &LiveChatAnswers::readStart);
}

QCoro::Task<ServiceAnswer<LiveChatClient::History>>
LiveChatClient::history(qint64 conversationId, QString mitgliedernummer)
{
    const ServiceAnswer<Json> fetched = co_await serviceAnswerOf(
        ApiService::instance().getChatMessages(conversationId, mitgliedernummer));
    co_return liveChatRead(fetched, &LiveChatAnswers::readHistory);
}

QCoro::Task<ServiceAnswer<LiveChatClient::Sent>> LiveChatClient::send(qint64 conversationId,
                                                                      QString mitgliedernummer,
                                                                      QString text,
                                                                      QString memberName)
{
    const ServiceAnswer<Json> fetched = co_await serviceAnswerOf(
        ApiService::instance().sendChatMessage(conversationId, mitgliedernummer, text));
    co_return liveChatRead(fetched, &LiveChatAnswers::readSent, text, memberName);
}

QCoro::Task<ServiceAnswer<LiveChatClient::Marked>>
LiveChatClient::markRead(qint64 conversationId, QList<qint64> messageIds, QString mitgliedernummer)
{
    const ServiceAnswer<Json> fetched = co_await serviceAnswerOf(
        ApiService::instance().markMessagesRead(conversationId, messageIds, mitgliedernummer));
    co_return liveChatRead(fetched, &LiveChatAnswers::readMarked);
}

QCoro::Task<ServiceAnswer<void>> LiveChatClient::react(qint64 conversationId, qint64 messageId,
                                                       QString mitgliedernummer, QString reaction)
{
    const ServiceAnswer<Json> fetched =
        co_await serviceAnswerOf(ApiService::instance().reactToMessage(conversationId, messageId,
                                                                       mitgliedernummer, reaction));
    if (!fetched)
        co_return fetched.failure();
    if (!ApiResult::isSuccess(fetched.value()))
        co_return ServiceFailure::refused();
    co_return ServiceAnswer<void>();
}

QCoro::Task<ServiceAnswer<LiveChatClient::Uploaded>>
LiveChatClient::upload(qint64 conversationId, QStringList filePaths, std::optional<QString> message,
                       QString mitgliedernummer, QString memberName)
{
    const ServiceAnswer<Json> fetched =
        co_await serviceAnswerOf(ApiService::instance().uploadChatAttachments(
            conversationId, filePaths, message, mitgliedernummer));
    co_return liveChatRead(fetched, &LiveChatAnswers::readUploaded, memberName);
}

QCoro::Task<ServiceAnswer<LiveChatClient::Downloaded>>
LiveChatClient::download(std::optional<qint64> attachmentId, QString mitgliedernummer)
{
    if (!attachmentId)
        co_return ServiceFailure::other(QStringLiteral("the attachment id is no number"));
    const ServiceAnswer<Json> fetched = co_await serviceAnswerOf(
        ApiService::instance().downloadChatAttachment(*attachmentId, mitgliedernummer));
    ServiceAnswer<Downloaded> downloaded = liveChatRead(fetched, &LiveChatAnswers::readDownloaded);
    if (downloaded && downloaded->undecodable && downloaded->filename)
        co_return ServiceFailure::other(
            QStringLiteral("FormatException: the attachment is not Base64"));
    co_return std::move(downloaded);
}

ServiceAnswer<QString> LiveChatClient::saveAttachment(const QString &name,
                                                      const QByteArray &content)
{
    try {
        return DownloadFiles::saveAttachment(name, content);
    } catch (...) {
        return ServiceFailure::fromException(std::current_exception());
    }
}

QCoro::Task<ServiceAnswer<SupportStatus>> LiveChatClient::supportStatus()
{
    const ServiceAnswer<Json> fetched =
        co_await serviceAnswerOf(ApiService::instance().getSupportStatus());
    co_return liveChatSupportStatus(fetched);
}

QCoro::Task<LiveChatClient::NetworkReading> LiveChatClient::networkReading()
{
    const Json info = co_await NetworkInfoService::instance().getNetworkInfo();
    co_return LiveChatAnswers::readNetwork(info);
}
