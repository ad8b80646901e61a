#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The frames this client sends on the chat socket, "type" first and the other keys in the
// order the server expects.
namespace ChatClientFrames {

using Json = nlohmann::ordered_json;

// {"type":"auth","mitgliedernummer":...,"token":...}; "token" only when there is one.
Json auth(const QString &number, const std::optional<QString> &token);
Json join(qint64 conversationId);
Json leave(qint64 conversationId);
Json typing(qint64 conversationId);
Json message(qint64 conversationId, const QString &text);
// "status" is always "read".
Json readReceipt(qint64 conversationId, const QList<qint64> &messageIds);
// An empty reaction withdraws the member's reaction.
Json reactionUpdate(qint64 conversationId, qint64 messageId, const QString &reaction);
Json callOffer(qint64 conversationId, const QString &sdp, const QString &sdpType);
Json callAnswer(qint64 conversationId, const QString &sdp, const QString &sdpType);
// `reason`: "rejected" or "busy".
Json callReject(qint64 conversationId, const QString &reason);
Json callEnd(qint64 conversationId);
Json iceCandidate(qint64 conversationId, const QString &candidate, const QString &sdpMid,
                  int sdpMLineIndex);

// The frame as the text of one WebSocket text frame.
QString encode(const Json &frame);

} // namespace ChatClientFrames
