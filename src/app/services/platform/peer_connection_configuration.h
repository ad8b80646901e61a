#pragma once

#include "services/platform/call_engine_overrides.h"

#include <QList>
#include <QString>
#include <QStringList>

// One entry of the ICE server list: its addresses ("stun:host:port", "turn:host:port?transport=
// udp", "turns:...") and, for relay servers, the credentials.
struct IceServer
{
    QStringList urls;
    QString username;
    QString credential;

    bool operator==(const IceServer &) const = default;
};

// How a peer connection is set up.
struct PeerConnectionConfiguration
{
    QList<IceServer> iceServers;
    QString sdpSemantics = QStringLiteral("unified-plan");
    // "relay": only candidates through a relay server; "all": any.
    QString iceTransportPolicy = QStringLiteral("relay");
    QString bundlePolicy = QStringLiteral("max-bundle");
    QString rtcpMuxPolicy = QStringLiteral("require");
    CallEngineOverrides development;
};
