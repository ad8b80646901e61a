#include "services/calls/call_start_failure.h"
#include "services/calls/call_stats.h"

#include <gtest/gtest.h>

#include <optional>

TEST(CallMediaTest, ClassifyMediaErrorByTheNamesInItsText)
{
    const struct
    {
        const char *text;
        CallStartFailure expected;
    } cases[] = {
        {"NotAllowedError: Permission denied", CallStartFailure::micPermissionDenied},
        {"PermissionDeniedError", CallStartFailure::micPermissionDenied},
        {"SecurityError: insecure", CallStartFailure::micPermissionDenied},
        {"PlatformException(PERMISSION_DENIED)", CallStartFailure::micPermissionDenied},
        {"NotFoundError: no microphone", CallStartFailure::micNotFound},
        {"DevicesNotFoundError", CallStartFailure::micNotFound},
        {"NotReadableError: could not start audio source", CallStartFailure::micNotFound},
        {"TrackStartError", CallStartFailure::micNotFound},
        {"OverconstrainedError: width", CallStartFailure::micNotFound},
        {"ConstraintNotSatisfiedError", CallStartFailure::micNotFound},
        // A refusal wins over a missing device.
        {"NotFoundError after SecurityError", CallStartFailure::micPermissionDenied},
        {"engine not available", CallStartFailure::unknown},
        {"", CallStartFailure::unknown},
    };
    for (const auto &c : cases)
        EXPECT_EQ(classifyMediaError(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(CallMediaTest, StatsLinesWriteNullForWhatTheEngineLacks)
{
    const QList<StatsReport> reports = {
        {QStringLiteral("pair"),
         QStringLiteral("candidate-pair"),
         {{QStringLiteral("localCandidateId"), QStringLiteral("L1")},
          {QStringLiteral("remoteCandidateId"), QStringLiteral("R1")},
          {QStringLiteral("nominated"), true}}},
        {QStringLiteral("L1"),
         QStringLiteral("local-candidate"),
         {{QStringLiteral("candidateType"), QStringLiteral("relay")},
          {QStringLiteral("protocol"), QStringLiteral("udp")},
          {QStringLiteral("address"), QStringLiteral("127.0.0.1")},
          {QStringLiteral("port"), 49200}}},
        {QStringLiteral("R1"),
         QStringLiteral("remote-candidate"),
         {{QStringLiteral("candidateType"), QStringLiteral("relay")},
          {QStringLiteral("ip"), QStringLiteral("127.0.0.2")},
          {QStringLiteral("address"), QStringLiteral("ignored")},
          {QStringLiteral("port"), 49201}}},
        {QStringLiteral("out"),
         QStringLiteral("outbound-rtp"),
         {{QStringLiteral("mediaType"), QStringLiteral("audio")},
          {QStringLiteral("bytesSent"), qulonglong(48299)}}},
        {QStringLiteral("in"),
         QStringLiteral("inbound-rtp"),
         {{QStringLiteral("kind"), QStringLiteral("video")},
          {QStringLiteral("bytesReceived"), 10},
          {QStringLiteral("framesDecoded"), 3},
          {QStringLiteral("packetsReceived"), 7}}},
        {QStringLiteral("codec"), QStringLiteral("codec"), {}},
    };
    EXPECT_EQ(
        CallStats::lines(reports),
        QStringList({
            QStringLiteral("[PAIR] state=null nominated=true sent=null recv=null L=L1 R=R1"),
            QStringLiteral("[CAND] local-candidate relay udp 127.0.0.1:49200"),
            QStringLiteral("[CAND] remote-candidate relay null 127.0.0.2:49201"),
            QStringLiteral("[OUT-RTP] kind=audio bytesSent=48299 framesEncoded=null nullxnull"),
            QStringLiteral("[IN-RTP] kind=video bytesRecv=10 framesDecoded=3"),
        }));
    EXPECT_EQ(CallStats::selectedPairTypes(reports), QStringLiteral("relay/relay"));
}

TEST(CallMediaTest, WhatCameFromThePeerCountsMediaAndControlReports)
{
    const auto report = [](const char *type, const char *key, qlonglong value) {
        return StatsReport{QString::fromLatin1(type),
                           QString::fromLatin1(type),
                           {{QString::fromLatin1(key), value}}};
    };
    const struct
    {
        const char *name;
        QList<StatsReport> reports;
        std::optional<qint64> expected;
    } cases[] = {
        {"nothing counted", {{QStringLiteral("c"), QStringLiteral("codec"), {}}}, std::nullopt},
        {"the transport's packets win",
         {report("transport", "packetsReceived", 40), report("inbound-rtp", "packetsReceived", 7)},
         40},
        {"media and control reports without a transport count",
         {report("inbound-rtp", "packetsReceived", 7), report("inbound-rtp", "packetsReceived", 3),
          report("remote-outbound-rtp", "reportsSent", 2),
          report("remote-inbound-rtp", "roundTripTimeMeasurements", 1)},
         13},
        {"control reports alone (the other side holds)",
         {report("remote-outbound-rtp", "reportsSent", 4)},
         4},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CallStats::receivedFromPeer(c.reports), c.expected) << c.name;
}
