#include "services/tickets/ticket_service.h"
#include "services/core/request_profiles.h"

#include "services/api/api_service.h"
#include "services/core/app_settings.h"
#include "services/core/device_key_service.h"
#include "services/core/http_client_factory.h"
#include "services/core/logger_service.h"
#include "services/core/platform_identity.h"
#include "services/net/http_client.h"
#include "services/net/json_exchange.h"
#include "services/net/multipart_form.h"
#include "services/net/network_error.h"
#include "utils/console.h"
#include "utils/exception_text.h"
#include "utils/service_holder.h"

#include <QFileInfo>

namespace {

constexpr const char *ticketTrace = "TicketService";

void ticketLog(const QString &line)
{
    LoggerService::instance().log(line);
}

// A value of the answer as the trace shows it: texts bare, anything else as JSON.
QString ticketTraceValue(const nlohmann::ordered_json &answer, const char *key)
{
    if (!answer.is_object())
        return QStringLiteral("null");
    const auto found = answer.find(key);
    if (found == answer.end())
        return QStringLiteral("null");
    if (found->is_string())
        return QString::fromStdString(found->get<std::string>());
    return QString::fromStdString(
        found->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

QString ticketOperationPrefix(const char *operation)
{
    return QStringLiteral("TicketService.") + QLatin1String(operation);
}

} // namespace

// The parts of the three JSON calls that differ.
struct TicketService::JsonCall
{
    const char *operation;
    const char *path;
    Call acceptance;
    // The trace line before sending, followed by the address.
    const char *sendingTrace;
    // The list's trace also shows its "total".
    bool tracesTotal;
    // The object the answer must carry beside "success"; nullptr for none.
    const char *recordKey;
    // A refusal's "message" goes to the trace.
    bool tracesRefusal;
};

namespace {

void ticketNoToken(const char *operation)
{
    ticketLog(ticketOperationPrefix(operation) + QStringLiteral(": No token"));
    Console::line(ticketTrace, QStringLiteral("ERROR: No token for ") + QLatin1String(operation)
                                   + QLatin1Char('!'));
}

void ticketFailed(const char *operation, std::exception_ptr error, bool traced)
{
    const QString text = exceptionText(error);
    ticketLog(ticketOperationPrefix(operation) + QStringLiteral(" error: ") + text);
    if (traced) {
        Console::line(ticketTrace,
                      QStringLiteral("EXCEPTION in ") + QLatin1String(operation) + ": " + text);
        // No call stack is kept in a release build; the trace names where the failure was
        // caught.
        Console::line(ticketTrace,
                      QStringLiteral("Stack trace: TicketService::") + QLatin1String(operation));
    }
}

} // namespace

TicketService &TicketService::instance()
{
    // Never destroyed: its client must not outlive the application's network managers.
    static TicketService *service = new TicketService;
    static const bool held =
        ServiceHolder::enter(QStringLiteral("TicketService"),
                             {QStringLiteral("LoggerService"), QStringLiteral("ApiService"),
                              QStringLiteral("DeviceKeyService")},
                             &TicketService::resetForTests);
    Q_UNUSED(held);
    return *service;
}

TicketService::TicketService()
    : m_client(HttpClientFactory::createPinnedHttpClient())
{}

void TicketService::resetForTests()
{
    TicketService &service = instance();
    service.m_client = HttpClientFactory::createPinnedHttpClient();
    service.m_apiBaseForTests.reset();
    service.m_requestLimit = requestLimit;
}

QString TicketService::apiBase() const
{
    return m_apiBaseForTests.value_or(AppSettings::instance().apiBase());
}

QString TicketService::getAttachmentDownloadUrl(qint64 attachmentId) const
{
    return apiBase() + QLatin1String(PlatformIdentity::Endpoint::ticketDownload)
           + QStringLiteral("?attachment_id=") + QString::number(attachmentId);
}

bool TicketService::isAttachmentAddress(const QUrl &url)
{
    const QUrl own(AppSettings::instance().apiBase());
    return url.isValid() && url.scheme() == QLatin1String("https") && url.userInfo().isEmpty()
           && url.host().compare(own.host(), Qt::CaseInsensitive) == 0
           && url.port(443) == own.port(443)
           && url.path() == QLatin1String(PlatformIdentity::Endpoint::ticketDownload)
           && url.fragment().isEmpty();
}

bool TicketService::isAccepted(Call call, int status, const Json &answer)
{
    const bool statusAccepted = status == 200 || (call == Call::Write && status == 201);
    if (!statusAccepted || !answer.is_object())
        return false;
    const auto success = answer.find("success");
    return success != answer.end() && success->is_boolean() && success->get<bool>();
}

QByteArray TicketService::deviceKeyHeader()
{
    // Sent also without a key, then empty: a null value would make Qt leave the field out.
    QByteArray key = DeviceKeyService::instance().deviceKey().value_or(QString()).toUtf8();
    if (key.isNull())
        key = QByteArray("");
    return key;
}

HttpHeaders TicketService::jsonHeaders(const QString &accessToken) const
{
    return RequestProfiles::ticketsJson().with(
        {{"Authorization", "Bearer " + accessToken.toUtf8()}, {"X-Device-Key", deviceKeyHeader()}});
}

QCoro::Task<std::optional<TicketService::Json>> TicketService::exchange(JsonCall call, Json body)
{
    const QString operation = QLatin1String(call.operation);
    const std::optional<QString> accessToken = ApiService::instance().accessToken();
    if (!accessToken) {
        ticketNoToken(call.operation);
        co_return std::nullopt;
    }

    HttpRequest request;
    request.method = "POST";
    request.url = QUrl(apiBase() + QLatin1String(call.path));
    request.headers = jsonHeaders(*accessToken);
    request.body = JsonExchange::dump(body);
    request.timeout = m_requestLimit;
    Console::line(ticketTrace, QLatin1String(call.sendingTrace) + request.url.toString());
    Console::line(ticketTrace, QStringLiteral("Request body: ") + QString::fromUtf8(request.body));

    const JsonExchange::Answer answer =
        co_await JsonExchange::exchange(*m_client, request, JsonExchange::Decode::Lenient);
    const QString bodyText = QString::fromUtf8(answer.body);
    ticketLog(ticketOperationPrefix(call.operation) + QStringLiteral(": ")
              + QString::number(answer.status) + QStringLiteral(" - ") + bodyText);
    Console::line(ticketTrace, operation + QStringLiteral(" Response status: ")
                                   + QString::number(answer.status));
    Console::line(ticketTrace, operation + QStringLiteral(" Response body: ") + bodyText);

    const bool statusAccepted =
        answer.status == 200 || (call.acceptance == Call::Write && answer.status == 201);
    if (!statusAccepted) {
        Console::line(ticketTrace,
                      QStringLiteral("ERROR: Bad status ") + QString::number(answer.status));
        co_return std::nullopt;
    }
    if (!answer.json.is_object()) {
        throw NetworkError::format(QStringLiteral("The answer is not a JSON object (HTTP ")
                                   + QString::number(answer.status) + QLatin1Char(')'));
    }
    QString parsed = QStringLiteral("success=") + ticketTraceValue(answer.json, "success");
    if (call.tracesTotal)
        parsed += QStringLiteral(", total=") + ticketTraceValue(answer.json, "total");
    Console::line(ticketTrace,
                  (call.tracesTotal ? QStringLiteral("Parsed data: ") : QStringLiteral("Parsed: "))
                      + parsed);

    const bool hasRecord =
        !call.recordKey
        || (answer.json.contains(call.recordKey) && !answer.json.at(call.recordKey).is_null());
    if (!isAccepted(call.acceptance, answer.status, answer.json) || !hasRecord) {
        if (call.tracesRefusal) {
            const bool hasMessage = answer.json.contains("message");
            Console::line(ticketTrace,
                          QStringLiteral("ERROR: ")
                              + ticketTraceValue(answer.json, hasMessage ? "message" : "error"));
        }
        co_return std::nullopt;
    }
    co_return answer.json;
}

QCoro::Task<std::optional<TicketListResponse>> TicketService::getMyTickets(QString mitgliedernummer)
{
    static const JsonCall call{"getMyTickets", PlatformIdentity::Endpoint::ticketList,
                               Call::Read,     "Fetching tickets from: ",
                               true,           nullptr,
                               false};
    Console::line(ticketTrace, QStringLiteral("getMyTickets called for user: ") + mitgliedernummer);
    std::optional<TicketListResponse> result;
    std::exception_ptr failure;
    try {
        Json body = Json::object();
        body["mitgliedernummer"] = mitgliedernummer.toStdString();
        const std::optional<Json> answer = co_await exchange(call, std::move(body));
        if (answer) {
            result = TicketListResponse::fromJson(*answer);
            Console::line(ticketTrace,
                          QStringLiteral("Found %1 tickets").arg(result->tickets.size()));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        ticketFailed(call.operation, failure, true);
        co_return std::nullopt;
    }
    co_return result;
}

QCoro::Task<std::optional<TicketCommentsResponse>>
TicketService::getComments(QString mitgliedernummer, qint64 ticketId)
{
    static const JsonCall call{"getComments", PlatformIdentity::Endpoint::ticketComments,
                               Call::Read,    "POST to: ",
                               false,         nullptr,
                               true};
    Console::line(ticketTrace,
                  QStringLiteral("getComments called for ticket: ") + QString::number(ticketId));
    std::optional<TicketCommentsResponse> result;
    std::exception_ptr failure;
    try {
        Json body = Json::object();
        body["mitgliedernummer"] = mitgliedernummer.toStdString();
        body["ticket_id"] = ticketId;
        const std::optional<Json> answer = co_await exchange(call, std::move(body));
        if (answer) {
            result = TicketCommentsResponse::fromJson(*answer);
            Console::line(ticketTrace, QStringLiteral("Found %1 comments, %2 attachments")
                                           .arg(result->comments.size())
                                           .arg(result->attachments.size()));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        ticketFailed(call.operation, failure, true);
        co_return std::nullopt;
    }
    co_return result;
}

QCoro::Task<std::optional<TicketComment>>
TicketService::addComment(QString comment, QString mitgliedernummer, qint64 ticketId)
{
    static const JsonCall call{"addComment", PlatformIdentity::Endpoint::ticketAddComment,
                               Call::Write,  "POST to: ",
                               false,        "comment",
                               true};
    Console::line(ticketTrace,
                  QStringLiteral("addComment called for ticket: ") + QString::number(ticketId));
    Console::line(ticketTrace, QStringLiteral("Comment: ") + comment);
    std::optional<TicketComment> result;
    std::exception_ptr failure;
    try {
        Json body = Json::object();
        body["mitgliedernummer"] = mitgliedernummer.toStdString();
        body["ticket_id"] = ticketId;
        body["comment"] = comment.toStdString();
        body["is_internal"] = 0;
        const std::optional<Json> answer = co_await exchange(call, std::move(body));
        if (answer) {
            result = TicketComment::fromJson(answer->at("comment"));
            Console::line(ticketTrace, QStringLiteral("Comment added successfully!"));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        ticketFailed(call.operation, failure, true);
        co_return std::nullopt;
    }
    co_return result;
}

QCoro::Task<std::optional<TicketAttachment>> TicketService::uploadAttachment(QString filePath,
                                                                             qint64 ticketId)
{
    constexpr const char *operation = "uploadAttachment";
    const std::optional<QString> accessToken = ApiService::instance().accessToken();
    if (!accessToken) {
        ticketLog(ticketOperationPrefix(operation) + QStringLiteral(": No token"));
        co_return std::nullopt;
    }
    std::optional<TicketAttachment> result;
    std::exception_ptr failure;
    try {
        MultipartForm form;
        form.addField(QStringLiteral("ticket_id"), QString::number(ticketId));
        if (!form.addFile(QStringLiteral("file"), filePath)) {
            throw std::runtime_error("FileSystemException: Cannot open file "
                                     + QFileInfo(filePath).fileName().toStdString());
        }
        HttpRequest request;
        request.method = "POST";
        request.url = QUrl(apiBase() + QLatin1String(PlatformIdentity::Endpoint::ticketUpload));
        request.headers = RequestProfiles::ticketUpload().with(
            {{"Authorization", "Bearer " + accessToken->toUtf8()},
             {"X-Device-Key", deviceKeyHeader()}});
        request.multipart = form.take();
        // No limit on the whole upload (a large file on a slow line may take long), but a
        // server that stops taking or answering ends it.
        request.stallTimeout = HttpRequest::stallLimit();
        // Over the system's roots, as the upload endpoint has always been reached.
        const std::unique_ptr<HttpClient> client = HttpClientFactory::createDefaultHttpClient();
        const JsonExchange::Answer answer =
            co_await JsonExchange::exchange(*client, request, JsonExchange::Decode::Lenient);
        ticketLog(ticketOperationPrefix(operation) + QStringLiteral(": ")
                  + QString::number(answer.status));
        const bool statusAccepted = answer.status == 200 || answer.status == 201;
        if (statusAccepted && !answer.json.is_object()) {
            throw NetworkError::format(QStringLiteral("The answer is not a JSON object (HTTP ")
                                       + QString::number(answer.status) + QLatin1Char(')'));
        }
        const auto *attachment = answer.json.is_object() && answer.json.contains("attachment")
                                     ? &answer.json.at("attachment")
                                     : nullptr;
        if (isAccepted(Call::Write, answer.status, answer.json) && attachment
            && !attachment->is_null())
            result = TicketAttachment::fromJson(*attachment);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        ticketFailed(operation, failure, false);
        co_return std::nullopt;
    }
    co_return result;
}
