#pragma once

#include "services/calls/call_signaling.h"

#include <QList>
#include <QStringList>

#include <nlohmann/json.hpp>

// A CallSignaling that keeps what goes out instead of sending it: each call as the frame the
// chat socket would write for it (ChatClientFrames), in order.
class RecordingCallSignaling : public CallSignaling
{
public:
    using Json = nlohmann::ordered_json;

    void sendCallOffer(qint64 conversationId, const QString &sdp, const QString &sdpType) override;
    void sendCallAnswer(qint64 conversationId, const QString &sdp, const QString &sdpType) override;
    void sendIceCandidate(qint64 conversationId, const QString &candidate, const QString &sdpMid,
                          int sdpMLineIndex) override;
    void sendCallReject(qint64 conversationId, const QString &reason) override;
    void sendCallEnd(qint64 conversationId) override;

    // The "type" of each frame, in order.
    QStringList types() const;
    int count(const QString &type) const;

    QList<Json> sent;
};
