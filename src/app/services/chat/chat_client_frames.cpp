#include "services/chat/chat_client_frames.h"

namespace ChatClientFrames {

namespace {

Json chatClientFrame(const char *type, qint64 conversationId)
{
    Json frame;
    frame["type"] = type;
    frame["conversation_id"] = conversationId;
    return frame;
}

std::string chatClientText(const QString &text)
{
    return text.toStdString();
}

} // namespace

Json auth(const QString &number, const std::optional<QString> &token)
{
    Json frame;
    frame["type"] = "auth";
    frame["mitgliedernummer"] = chatClientText(number);
    if (token)
        frame["token"] = chatClientText(*token);
    return frame;
}

Json join(qint64 conversationId)
{
    return chatClientFrame("join", conversationId);
}

Json leave(qint64 conversationId)
{
    return chatClientFrame("leave", conversationId);
}

Json typing(qint64 conversationId)
{
    return chatClientFrame("typing", conversationId);
}

Json message(qint64 conversationId, const QString &text)
{
    Json frame = chatClientFrame("message", conversationId);
    frame["message"] = chatClientText(text);
    return frame;
}

Json readReceipt(qint64 conversationId, const QList<qint64> &messageIds)
{
    Json frame = chatClientFrame("read_receipt", conversationId);
    Json ids = Json::array();
    for (const qint64 id : messageIds)
        ids.push_back(id);
    frame["message_ids"] = std::move(ids);
    frame["status"] = "read";
    return frame;
}

Json reactionUpdate(qint64 conversationId, qint64 messageId, const QString &reaction)
{
    Json frame = chatClientFrame("reaction_update", conversationId);
    frame["message_id"] = messageId;
    frame["reaction"] = chatClientText(reaction);
    return frame;
}

Json callOffer(qint64 conversationId, const QString &sdp, const QString &sdpType)
{
    Json frame = chatClientFrame("call_offer", conversationId);
    frame["sdp"] = chatClientText(sdp);
    frame["sdp_type"] = chatClientText(sdpType);
    return frame;
}

Json callAnswer(qint64 conversationId, const QString &sdp, const QString &sdpType)
{
    Json frame = chatClientFrame("call_answer", conversationId);
    frame["sdp"] = chatClientText(sdp);
    frame["sdp_type"] = chatClientText(sdpType);
    return frame;
}

Json callReject(qint64 conversationId, const QString &reason)
{
    Json frame = chatClientFrame("call_reject", conversationId);
    frame["reason"] = chatClientText(reason);
    return frame;
}

Json callEnd(qint64 conversationId)
{
    return chatClientFrame("call_end", conversationId);
}

Json iceCandidate(qint64 conversationId, const QString &candidate, const QString &sdpMid,
                  int sdpMLineIndex)
{
    Json frame = chatClientFrame("ice_candidate", conversationId);
    frame["candidate"] = chatClientText(candidate);
    frame["sdp_mid"] = chatClientText(sdpMid);
    frame["sdp_mline_index"] = sdpMLineIndex;
    return frame;
}

QString encode(const Json &frame)
{
    return QString::fromStdString(frame.dump(-1, ' ', false, Json::error_handler_t::replace));
}

} // namespace ChatClientFrames
