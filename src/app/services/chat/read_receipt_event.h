#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// Messages of a conversation were delivered or read ("read_receipt"); read messages that
// disappear carry their expiry time.
struct ReadReceiptEvent
{
    qint64 conversationId = 0;                    // "conversation_id"
    QList<qint64> messageIds;                     // "message_ids"
    QString status = QStringLiteral("delivered"); // "status"
    // "expires": message id (as text) to expiry time, none where the server gave none. Empty
    // when "expires" is not a JSON object.
    QMap<QString, std::optional<QString>> expires;

    // Absent and null keys take their defaults; a key of another JSON type throws
    // std::invalid_argument ("expires" excepted, see above).
    static ReadReceiptEvent fromJson(const nlohmann::ordered_json &frame);
};
