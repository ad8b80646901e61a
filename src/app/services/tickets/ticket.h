#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// One support ticket of the member, as the ticket list delivers it.
struct Ticket
{
    qint64 id = 0;
    QString subject;
    // The member's first request.
    QString message;
    // A status code of TicketCodes ("open" when the server gave none).
    QString status = QStringLiteral("open");
    // A priority code of TicketCodes ("medium" when the server gave none).
    QString priority = QStringLiteral("medium");
    std::optional<QString> categoryName;
    // The staff member handling the ticket.
    std::optional<QString> adminName;
    QDateTime createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> closedAt;
    // The subject before machine translation.
    std::optional<QString> originalSubject;
    bool subjectIsTranslated = false;

    // Throws a NetworkError of the format kind when a key holds the wrong type (TicketJson).
    static Ticket fromJson(const nlohmann::ordered_json &json);
};
