#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// One comment of a ticket: the member's replies and the staff's answers.
struct TicketComment
{
    qint64 id = 0;
    // The author's display name.
    QString userName;
    // The author's role; the staff roles are TicketCodes::isStaffRole.
    QString userRole;
    // The text as shown: machine-translated when `isTranslated`.
    QString comment;
    QDateTime createdAt;
    // The text before translation.
    std::optional<QString> originalComment;
    bool isTranslated = false;

    // Throws a NetworkError of the format kind when a key holds the wrong type (TicketJson).
    static TicketComment fromJson(const nlohmann::ordered_json &json);
};
