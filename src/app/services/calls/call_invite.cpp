#include "services/calls/call_invite.h"

#include "services/calls/call_sdp.h"
#include "services/chat/call_offer_event.h"

CallInvite CallInvite::fromOffer(const CallOfferEvent &offer)
{
    CallInvite invite;
    invite.conversationId = offer.conversationId;
    invite.callerId = offer.callerId;
    invite.callerName = offer.callerName;
    invite.sdp = offer.sdp;
    invite.sdpType = offer.sdpType;
    invite.isVideo = CallSdp::offerSendsVideo(offer.sdp);
    return invite;
}
