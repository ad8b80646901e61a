#include "support/recording_call_signaling.h"

#include "services/chat/chat_client_frames.h"

void RecordingCallSignaling::sendCallOffer(qint64 conversationId, const QString &sdp,
                                           const QString &sdpType)
{
    sent.append(ChatClientFrames::callOffer(conversationId, sdp, sdpType));
}

void RecordingCallSignaling::sendCallAnswer(qint64 conversationId, const QString &sdp,
                                            const QString &sdpType)
{
    sent.append(ChatClientFrames::callAnswer(conversationId, sdp, sdpType));
}

void RecordingCallSignaling::sendIceCandidate(qint64 conversationId, const QString &candidate,
                                              const QString &sdpMid, int sdpMLineIndex)
{
    sent.append(ChatClientFrames::iceCandidate(conversationId, candidate, sdpMid, sdpMLineIndex));
}

void RecordingCallSignaling::sendCallReject(qint64 conversationId, const QString &reason)
{
    sent.append(ChatClientFrames::callReject(conversationId, reason));
}

void RecordingCallSignaling::sendCallEnd(qint64 conversationId)
{
    sent.append(ChatClientFrames::callEnd(conversationId));
}

QStringList RecordingCallSignaling::types() const
{
    QStringList found;
    for (const Json &frame : sent)
        found << QString::fromStdString(frame.value("type", ""));
    return found;
}

int RecordingCallSignaling::count(const QString &type) const
{
    return int(types().count(type));
}
