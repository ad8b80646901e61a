#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

// The states a peer connection reports, as the web platform names them ("new" is written
// `new_`).
enum class PeerConnectionState { new_, connecting, connected, disconnected, failed, closed };
enum class IceConnectionState {
    new_,
    checking,
    connected,
    completed,
    failed,
    disconnected,
    closed
};
enum class IceGatheringState { new_, gathering, complete };
enum class SignalingState {
    stable,
    haveLocalOffer,
    haveRemoteOffer,
    haveLocalPranswer,
    haveRemotePranswer,
    closed
};

// "new", "connecting", ... as the web platform writes them.
QString peerConnectionStateName(PeerConnectionState state);
QString iceConnectionStateName(IceConnectionState state);
QString iceGatheringStateName(IceGatheringState state);
// "stable", "have-local-offer", ...
QString signalingStateName(SignalingState state);

Q_DECLARE_METATYPE(std::optional<IceConnectionState>)
