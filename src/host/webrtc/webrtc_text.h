#pragma once

#include <QList>
#include <QString>

#include <optional>

// The text work of the WebRTC engine that needs no media framework: relay addresses in the
// form GStreamer takes them, candidate lines, the media sections of an SDP.
namespace WebRtcText {

// "turn:host:port?transport=udp" with its credentials as webrtcbin takes it:
// "turn://USER:PASS@host:port?transport=udp", user and password percent-encoded (time-limited
// user names hold ":", Base64 passwords "/+="). Empty for any other scheme.
QString turnUri(const QString &url, const QString &username, const QString &password);
// "stun:host:port" as "stun://host:port"; empty for any other scheme.
QString stunUri(const QString &url);
// The text with every relay address's credentials blotted out, for error texts.
QString withoutCredentials(QString text);

// Whether the text is a well-formed ICE candidate line ("candidate:..." or "a=candidate:..."):
// foundation, component, transport, priority, address, port and "typ" with a known type.
bool isCandidateLine(const QString &candidate);

// One media section of an SDP.
struct SdpSection
{
    QString kind; // "audio", "video", ...
    int port = 0;
    QString mid;
    QString direction; // "sendrecv" when the section names none
    // The payload type of a codec (by its name, "OPUS", "VP8"; case-insensitive), if offered.
    std::optional<int> payloadType(const QString &encodingName) const;

    QList<QPair<int, QString>> codecs; // payload type and encoding name, in order
};
QList<SdpSection> sdpSections(const QString &sdp);
// The index of the section with that mid, or nothing.
std::optional<int> sectionIndexOfMid(const QList<SdpSection> &sections, const QString &mid);

} // namespace WebRtcText
