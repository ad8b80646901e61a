#pragma once

#include <QString>

struct CallOfferEvent;

// An incoming call that rings: the offer the call engine took into its ringing state, as the
// ringing page shows it and the accept answers it.
struct CallInvite
{
    qint64 conversationId = 0;
    QString callerId;
    QString callerName;
    QString sdp;
    QString sdpType;
    // The offer sends video: the ringing page shows a camera sign.
    bool isVideo = false;

    static CallInvite fromOffer(const CallOfferEvent &offer);
};
