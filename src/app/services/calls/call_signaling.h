#pragma once

#include <QString>

// The way out for a call's signalling: the five frames a call sends to the other side, with
// exactly the fields each frame carries. The chat socket implements it; the call engine and its
// coordinator send through it, so nothing is built as JSON to be taken apart again.
class CallSignaling
{
public:
    virtual ~CallSignaling() = default;

    virtual void sendCallOffer(qint64 conversationId, const QString &sdp,
                               const QString &sdpType) = 0;
    virtual void sendCallAnswer(qint64 conversationId, const QString &sdp,
                                const QString &sdpType) = 0;
    virtual void sendIceCandidate(qint64 conversationId, const QString &candidate,
                                  const QString &sdpMid, int sdpMLineIndex) = 0;
    // `reason`: "rejected" or "busy".
    virtual void sendCallReject(qint64 conversationId, const QString &reason) = 0;
    virtual void sendCallEnd(qint64 conversationId) = 0;
};
