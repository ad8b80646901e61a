#include "services/calls/call_sdp.h"

#include <gtest/gtest.h>

namespace call_sdp_test {

const QString kFourParameters =
    QStringLiteral("maxaveragebitrate=64000;stereo=0;useinbandfec=1;usedtx=1");

struct TuneCase
{
    const char *name;
    QString sdp;
    QString expected;
};

} // namespace call_sdp_test

using namespace call_sdp_test;

TEST(CallSdpTest, TuneOpusAddsOnlyTheMissingParameters)
{
    const QString rtpmap = QStringLiteral("a=rtpmap:111 opus/48000/2");
    const QList<TuneCase> cases = {
        {"no fmtp line: a new one right after the rtpmap line, CRLF kept",
         QStringLiteral("m=audio 9 RTP 111\r\n") + rtpmap + QStringLiteral("\r\na=sendrecv\r\n"),
         QStringLiteral("m=audio 9 RTP 111\r\n") + rtpmap + QStringLiteral("\r\na=fmtp:111 ")
             + kFourParameters + QStringLiteral("\r\na=sendrecv\r\n")},
        {"upper-case codec name (as webrtcbin writes it)",
         QStringLiteral("a=rtpmap:96 OPUS/48000/2\r\n"),
         QStringLiteral("a=rtpmap:96 OPUS/48000/2\r\na=fmtp:96 ") + kFourParameters
             + QStringLiteral("\r\n")},
        {"existing parameters keep their place, the missing follow in order",
         rtpmap + QStringLiteral("\r\na=fmtp:111 minptime=10;useinbandfec=1\r\n"),
         rtpmap
             + QStringLiteral("\r\na=fmtp:111 minptime=10;useinbandfec=1;maxaveragebitrate=64000;"
                              "stereo=0;usedtx=1\r\n")},
        {"all four present, whatever their values: unchanged",
         rtpmap
             + QStringLiteral("\r\na=fmtp:111 usedtx=0;stereo=1;maxaveragebitrate=32000;"
                              "useinbandfec=0\r\n"),
         rtpmap
             + QStringLiteral("\r\na=fmtp:111 usedtx=0;stereo=1;maxaveragebitrate=32000;"
                              "useinbandfec=0\r\n")},
        {"names are trimmed",
         rtpmap
             + QStringLiteral("\r\na=fmtp:111 maxaveragebitrate=1; stereo = 0;useinbandfec=1;"
                              "usedtx=1\r\n"),
         rtpmap
             + QStringLiteral("\r\na=fmtp:111 maxaveragebitrate=1; stereo = 0;useinbandfec=1;"
                              "usedtx=1\r\n")},
        {"the fmtp line of another payload type is not Opus's",
         rtpmap + QStringLiteral("\r\na=fmtp:11 x=1\r\n"),
         rtpmap + QStringLiteral("\r\na=fmtp:111 ") + kFourParameters
             + QStringLiteral("\r\na=fmtp:11 x=1\r\n")},
        {"no Opus at 48000/2: unchanged", QStringLiteral("a=rtpmap:0 PCMU/8000\r\n"),
         QStringLiteral("a=rtpmap:0 PCMU/8000\r\n")},
        {"empty", QString(), QString()},
    };
    for (const TuneCase &c : cases)
        EXPECT_EQ(CallSdp::tuneOpus(c.sdp), c.expected) << c.name;
}

TEST(CallSdpTest, OfferSendsVideoReadsOnlyTheFirstVideoSection)
{
    const struct
    {
        const char *name;
        QString sdp;
        bool expected;
    } cases[] = {
        {"sendrecv video", QStringLiteral("m=audio 9 X 111\r\nm=video 9 X 96\r\na=sendrecv\r\n"),
         true},
        {"no direction line counts as sendrecv", QStringLiteral("m=video 9 X 96\na=mid:1\n"), true},
        {"sendonly", QStringLiteral("m=video 9 X 96\ra=sendonly\r"), true},
        {"recvonly", QStringLiteral("m=video 9 X 96\r\na=recvonly\r\n"), false},
        {"inactive", QStringLiteral("m=video 9 X 96\r\na=inactive\r\n"), false},
        {"port 0", QStringLiteral("m=video 0 X 96\r\na=sendrecv\r\n"), false},
        {"the audio section's direction is not the video's",
         QStringLiteral("m=audio 9 X 111\r\na=recvonly\r\nm=video 9 X 96\r\n"), true},
        {"a second video section is never looked at",
         QStringLiteral("m=video 9 X 96\r\na=recvonly\r\nm=video 9 X 97\r\na=sendrecv\r\n"), false},
        {"no video section", QStringLiteral("m=audio 9 X 111\r\na=sendrecv\r\n"), false},
        {"empty", QString(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CallSdp::offerSendsVideo(c.sdp), c.expected) << c.name;
}

TEST(CallSdpTest, SummaryListsEachSectionWithDirectionAndCodecs)
{
    const QString sdp = QStringLiteral(
        "v=0\r\na=sendrecv\r\na=rtpmap:1 IGNORED/1\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111 0\r\n"
        "a=rtpmap:111 OPUS/48000/2\r\na=rtpmap:0 PCMU/8000\r\na=sendrecv\r\n"
        "m=video 0 UDP/TLS/RTP/SAVPF 96\r\n  a=rtpmap:96 VP8/90000  \r\na=rtpmap:\r\n");
    EXPECT_EQ(CallSdp::summaryLines(QStringLiteral("caller-local-offer"), sdp),
              QStringList({QStringLiteral("SDP[caller-local-offer] m=audio 9 UDP/TLS/RTP/SAVPF 111 "
                                          "0 dir=sendrecv codecs=[OPUS/48000/2,PCMU/8000]"),
                           QStringLiteral("SDP[caller-local-offer] m=video 0 UDP/TLS/RTP/SAVPF 96 "
                                          "dir=? codecs=[VP8/90000]")}));
    EXPECT_EQ(CallSdp::summaryLines(QStringLiteral("callee-local-answer"), QString()),
              QStringList{QStringLiteral("SDP[callee-local-answer]: <empty>")});
}
