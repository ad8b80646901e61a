#pragma once

#include <QString>
#include <QStringList>

// Reading and adjusting the SDP of offers and answers. Pure text work; the engine never
// changes anything else in a description.
class CallSdp
{
public:
    // The Opus parameters every offer and answer carries, in this order.
    static constexpr const char *opusParameters[][2] = {
        {"maxaveragebitrate", "64000"}, {"stereo", "0"}, {"useinbandfec", "1"}, {"usedtx", "1"}};

    // Adds the Opus parameters that the first Opus 48000/2 format lacks: a new fmtp line right
    // after its rtpmap line, or the missing ones appended to its fmtp line. Parameters that are
    // there keep their values; an SDP without Opus is returned as it is.
    static QString tuneOpus(const QString &sdp);

    // Whether an offer asks for video: its first video section has a port other than 0 and
    // sends (sendrecv, the default, or sendonly).
    static bool offerSendsVideo(const QString &sdp);

    // One line per media section: "SDP[label] m=... dir=... codecs=[...]", or
    // "SDP[label]: <empty>" for an empty SDP.
    static QStringList summaryLines(const QString &label, const QString &sdp);
};
