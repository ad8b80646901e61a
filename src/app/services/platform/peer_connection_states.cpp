#include "services/platform/peer_connection_states.h"

QString peerConnectionStateName(PeerConnectionState state)
{
    switch (state) {
    case PeerConnectionState::new_:
        return QStringLiteral("new");
    case PeerConnectionState::connecting:
        return QStringLiteral("connecting");
    case PeerConnectionState::connected:
        return QStringLiteral("connected");
    case PeerConnectionState::disconnected:
        return QStringLiteral("disconnected");
    case PeerConnectionState::failed:
        return QStringLiteral("failed");
    case PeerConnectionState::closed:
        break;
    }
    return QStringLiteral("closed");
}

QString iceConnectionStateName(IceConnectionState state)
{
    switch (state) {
    case IceConnectionState::new_:
        return QStringLiteral("new");
    case IceConnectionState::checking:
        return QStringLiteral("checking");
    case IceConnectionState::connected:
        return QStringLiteral("connected");
    case IceConnectionState::completed:
        return QStringLiteral("completed");
    case IceConnectionState::failed:
        return QStringLiteral("failed");
    case IceConnectionState::disconnected:
        return QStringLiteral("disconnected");
    case IceConnectionState::closed:
        break;
    }
    return QStringLiteral("closed");
}

QString iceGatheringStateName(IceGatheringState state)
{
    switch (state) {
    case IceGatheringState::new_:
        return QStringLiteral("new");
    case IceGatheringState::gathering:
        return QStringLiteral("gathering");
    case IceGatheringState::complete:
        break;
    }
    return QStringLiteral("complete");
}

QString signalingStateName(SignalingState state)
{
    switch (state) {
    case SignalingState::stable:
        return QStringLiteral("stable");
    case SignalingState::haveLocalOffer:
        return QStringLiteral("have-local-offer");
    case SignalingState::haveRemoteOffer:
        return QStringLiteral("have-remote-offer");
    case SignalingState::haveLocalPranswer:
        return QStringLiteral("have-local-pranswer");
    case SignalingState::haveRemotePranswer:
        return QStringLiteral("have-remote-pranswer");
    case SignalingState::closed:
        break;
    }
    return QStringLiteral("closed");
}
