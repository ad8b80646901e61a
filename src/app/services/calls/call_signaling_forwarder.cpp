#include "services/calls/call_signaling_forwarder.h"

#include "services/chat/chat_service.h"
#include "services/core/logger_service.h"

namespace {

QString textOf(const VoiceCallService::SignalingMessage &message, const char *key)
{
    const auto it = message.find(key);
    if (it == message.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

qint64 integerOf(const VoiceCallService::SignalingMessage &message, const char *key)
{
    const auto it = message.find(key);
    if (it == message.end() || !it->is_number_integer())
        return 0;
    return it->get<qint64>();
}

} // namespace

void CallSignalingForwarder::forward(const VoiceCallService::SignalingMessage &message)
{
    if (!message.is_object())
        return;
    const QString type = textOf(message, "type");
    const qint64 id = integerOf(message, "conversation_id");
    LoggerService::instance().info(QStringLiteral("VoiceCall: Sending signaling message: ") + type
                                       + QStringLiteral(" for conversation ") + QString::number(id),
                                   QStringLiteral("CALL"));
    ChatService &chat = ChatService::instance();
    if (type == QLatin1String("call_offer"))
        chat.sendCallOffer(id, textOf(message, "sdp"), textOf(message, "sdp_type"));
    else if (type == QLatin1String("call_answer"))
        chat.sendCallAnswer(id, textOf(message, "sdp"), textOf(message, "sdp_type"));
    else if (type == QLatin1String("call_reject"))
        chat.sendCallReject(id, textOf(message, "reason"));
    else if (type == QLatin1String("call_end"))
        chat.sendCallEnd(id);
    else if (type == QLatin1String("ice_candidate"))
        chat.sendIceCandidate(id, textOf(message, "candidate"), textOf(message, "sdp_mid"),
                              int(integerOf(message, "sdp_mline_index")));
}
