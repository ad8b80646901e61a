#pragma once

#include "services/net/http_request.h"
#include "services/tickets/ticket_attachment.h"
#include "services/tickets/ticket_comment.h"
#include "services/tickets/ticket_comments_response.h"
#include "services/tickets/ticket_list_response.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <optional>

class HttpClient;

// The member's client of the support-ticket endpoints: the ticket list, a ticket's comments,
// attachments and translation, replies, attachment uploads and the attachments' download
// addresses. Every operation catches its own failures: an absent result means the call failed
// (no token, a refused answer, a network or format failure), and the failure is logged.
// Nothing is retried or cached; each call reads the token and the device key afresh.
class TicketService
{
public:
    using Json = nlohmann::ordered_json;

    // The whole of one JSON call, answer included. Uploads are bounded by the stall limit of
    // the request path instead: a large file on a slow line may take longer.
    static constexpr std::chrono::milliseconds requestLimit{30'000};

    static TicketService &instance();

    QCoro::Task<std::optional<TicketListResponse>> getMyTickets(QString mitgliedernummer);
    QCoro::Task<std::optional<TicketCommentsResponse>> getComments(QString mitgliedernummer,
                                                                   qint64 ticketId);
    // The comment as the server stored it.
    QCoro::Task<std::optional<TicketComment>> addComment(QString comment, QString mitgliedernummer,
                                                         qint64 ticketId);
    // Sends the file under its own base name; the attachment as the server stored it.
    QCoro::Task<std::optional<TicketAttachment>> uploadAttachment(QString filePath,
                                                                  qint64 ticketId);
    // The address the browser fetches an attachment from; it carries no token.
    QString getAttachmentDownloadUrl(qint64 attachmentId) const;
    // Whether `url` is an attachment's download address over https on the association's own
    // API host: only such an address is handed to the system's browser.
    static bool isAttachmentAddress(const QUrl &url);

    // The acceptance rule of the ticket endpoints: an accepted status and "success" as the
    // JSON boolean true. Reads (the list, the comments) accept only 200; writes (a reply, an
    // upload) 200 or 201.
    enum class Call { Read, Write };
    static bool isAccepted(Call call, int status, const Json &answer);

    // "https://" and the API host, or the test's base.
    QString apiBase() const;

    // A fresh pinned client for the current trust settings; the settings' API base again.
    static void resetForTests();
    void setApiBaseForTests(std::optional<QString> base) { m_apiBaseForTests = std::move(base); }
    void setRequestLimitForTests(std::chrono::milliseconds limit) { m_requestLimit = limit; }

private:
    struct JsonCall;

    TicketService();

    QCoro::Task<std::optional<Json>> exchange(JsonCall call, Json body);
    HttpHeaders jsonHeaders(const QString &accessToken) const;
    static QByteArray deviceKeyHeader();

    std::unique_ptr<HttpClient> m_client;
    std::optional<QString> m_apiBaseForTests;
    std::chrono::milliseconds m_requestLimit = requestLimit;
};
