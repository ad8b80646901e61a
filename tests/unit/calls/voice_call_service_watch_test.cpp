// The call engine's watches of what the ICE library never reports, its statistics timer and its
// tones.
#include "unit/calls/voice_call_service_fixture.h"

TEST_F(VoiceCallServiceTest, WhatTheIceLibraryNeverReportsEndsTheCall)
{
    // The limits, as the cases use them, are a statistics read every 3 s, 30 s to connect after
    // the answer and 30 s of quiet in the call.
    service().setLimitsForTests(3s, 30s, 30s);
    const struct
    {
        const char *name;
        // Each case gets the fixture as an argument because the lambdas capture nothing. It runs
        // after start(), so it begins with an outgoing call in the calling state.
        std::function<void(VoiceCallServiceTest &)> run;
        bool ends;
    } cases[] = {
        {"gathering complete without a relay candidate",
         [](VoiceCallServiceTest &t) {
             t.connection()->emitLocalCandidate(kHostCandidate);
             t.connection()->emitGatheringState(IceGatheringState::complete);
             // The two steps meet the boundary exactly: 1 ms before the end of the grace time the
             // call still stands, and the last millisecond ends it. A host candidate alone does
             // not count as a relay candidate.
             t.timers.advance(VoiceCallService::relayCandidateGrace - 1ms);
             EXPECT_EQ(t.service().callState(), CallState::calling);
             t.timers.advance(1ms);
         },
         true},
        {"a relay candidate just after gathering complete",
         [](VoiceCallServiceTest &t) {
             // The order is reversed here: gathering completes first and the relay candidate comes
             // halfway through the grace time. The further advance of twice that time would expose
             // a timer that the late candidate had failed to cancel.
             t.connection()->emitGatheringState(IceGatheringState::complete);
             t.timers.advance(VoiceCallService::relayCandidateGrace / 2);
             t.connection()->emitLocalCandidate(kRelayCandidate);
             t.timers.advance(VoiceCallService::relayCandidateGrace * 2);
         },
         false},
        {"gathering complete with a relay candidate",
         [](VoiceCallServiceTest &t) {
             t.connection()->emitLocalCandidate(kRelayCandidate);
             t.connection()->emitGatheringState(IceGatheringState::complete);
         },
         false},
        {"no connection 30 s after the answer",
         [](VoiceCallServiceTest &t) {
             t.answer();
             // 29 s plus 1 s is exactly the 30 s limit, counted from the answer and not from the
             // start of the call.
             t.timers.advance(29s);
             EXPECT_EQ(t.service().callState(), CallState::calling);
             t.timers.advance(1s);
         },
         true},
        {"connected in time",
         [](VoiceCallServiceTest &t) {
             t.answer();
             t.timers.advance(10s);
             t.connection()->emitConnectionState(PeerConnectionState::connected);
             t.connection()->stats = {{"in", "inbound-rtp", {{"packetsReceived", 5}}}};
             // Twenty steps of 3 s make 60 s, twice the quiet limit. The counter goes from 5 to
             // 24, one more at each read, so every read after the first sees traffic and the call
             // must survive.
             for (int i = 0; i < 20; ++i) {
                 t.connection()->stats.first().values["packetsReceived"] = 5 + i;
                 t.timers.advance(3s);
             }
         },
         false},
        {"nothing at all from the other side for 30 s in the call",
         [](VoiceCallServiceTest &t) {
             t.answer();
             t.connection()->emitConnectionState(PeerConnectionState::connected);
             t.connection()->stats = {{"in", "inbound-rtp", {{"packetsReceived", 5}}},
                                      {"t", "transport", {{"packetsReceived", 9}}}};
             // The first read, at 3 s, only gives the numbers to compare with. At 27 s they have
             // stood still for 24 s; the next 6 s bring the read at 33 s, which completes 30 s of
             // quiet.
             t.timers.advance(27s);
             EXPECT_EQ(t.service().callState(), CallState::inCall);
             t.timers.advance(6s);
         },
         true},
        {"the other side holds: no media, its reports go on, for twice the limit",
         [](VoiceCallServiceTest &t) {
             t.answer();
             t.connection()->emitConnectionState(PeerConnectionState::connected);
             t.connection()->stats = {{"in", "inbound-rtp", {{"packetsReceived", 5}}},
                                      {"t", "transport", {{"packetsReceived", 9}}}};
             for (int i = 0; i < 20; ++i) {
                 // Only the last report, the transport one, moves, from 10 to 29, while the
                 // inbound media count stays at 5. Either counter moving has to be enough, or a
                 // call on hold would be cut after 30 s.
                 t.connection()->stats.last().values["packetsReceived"] = 10 + i;
                 t.timers.advance(3s);
             }
         },
         false},
        {"the other side mutes, seen in its reports alone (no transport count)",
         [](VoiceCallServiceTest &t) {
             t.answer();
             t.connection()->emitConnectionState(PeerConnectionState::connected);
             // With no transport report in the list, the only sign of life is reportsSent, which
             // the loop raises from 2 to 21 while the media count stays at 5.
             t.connection()->stats = {{"in", "inbound-rtp", {{"packetsReceived", 5}}},
                                      {"ro", "remote-outbound-rtp", {{"reportsSent", 1}}}};
             for (int i = 0; i < 20; ++i) {
                 t.connection()->stats.last().values["reportsSent"] = 2 + i;
                 t.timers.advance(3s);
             }
         },
         false},
        {"failed statistics reads count neither as quiet nor as alive",
         [](VoiceCallServiceTest &t) {
             t.answer();
             t.connection()->emitConnectionState(PeerConnectionState::connected);
             t.connection()->stats = {{"t", "transport", {{"packetsReceived", 9}}}};
             // This first read sets the baseline, and the 15 s after it are the first half of the
             // quiet time. They are kept apart so that the sum below is easy to follow.
             t.timers.advance(3s);
             t.timers.advance(15s);
             t.connection()->failStats = true;
             // The failed reads last 60 s, twice the limit, so counting them as quiet would end
             // the call here. Counting them as alive would instead throw away the 15 s gathered
             // before.
             t.timers.advance(60s);
             EXPECT_EQ(t.service().callState(), CallState::inCall);
             t.connection()->failStats = false;
             // The quiet time resumes where it stopped: 15 s plus 12 s is 27 s, still under the
             // limit, and the last 3 s reach 30 s and end the call.
             t.timers.advance(12s);
             EXPECT_EQ(t.service().callState(), CallState::inCall);
             t.timers.advance(3s);
         },
         true},
        {"an engine that counts nothing never ends a call for quiet",
         [](VoiceCallServiceTest &t) {
             t.answer();
             t.connection()->emitConnectionState(PeerConnectionState::connected);
             // A codec report carries no counter, so there is nothing that could stand still. Even
             // 90 s, three times the limit, must not be taken for silence.
             t.connection()->stats = {{"c", "codec", {}}};
             t.timers.advance(90s);
         },
         false},
    };
    for (const auto &c : cases) {
        // Every case needs a fresh service and connection, as timers, counters or sent frames left
        // by the case before would spoil the counts below. The limits are therefore set again
        // before start().
        reset();
        service().setLimitsForTests(3s, 30s, 30s);
        // A failed ASSERT leaves the whole test, so the cases after it would not run. The EXPECT
        // checks below only name their case and let the loop go on.
        ASSERT_TRUE(start()) << c.name;
        c.run(*this);
        // Exactly one call_end is wanted, so a watch that fires twice fails as surely as one that
        // never fires. The idle check below works both ways: a surviving call must not be idle.
        const qsizetype ends = sentTypes().count(QStringLiteral("call_end"));
        EXPECT_EQ(ends, c.ends ? 1 : 0) << c.name;
        EXPECT_EQ(service().callState() == CallState::idle, c.ends) << c.name;
        if (c.ends)
            expectReleased(c.name);
    }
}

TEST_F(VoiceCallServiceTest, StatisticsEveryThreeSecondsWithoutOverlap)
{
    ASSERT_TRUE(start());
    // The pair has neither state nor nominated, and the candidate has only its type. Absent values
    // must appear in the log as the word null and not drop out of the line.
    connection()->stats = {{"p", "candidate-pair", {{"localCandidateId", "L"}}},
                           {"L", "local-candidate", {{"candidateType", "relay"}}}};
    timers.advance(3s);
    EXPECT_EQ(connection()->statsReads, 1);
    EXPECT_TRUE(
        logged(QStringLiteral("[PAIR] state=null nominated=null"), QStringLiteral("ICESTAT")));
    EXPECT_TRUE(logged(QStringLiteral("[CAND] local-candidate relay null null:null"),
                       QStringLiteral("ICESTAT")));

    // The closed gate holds the second read open. The first tick starts it and the next finds it
    // still running, so the count stops at 2.
    connection()->statsGate.close();
    timers.advance(3s);
    timers.advance(3s);
    EXPECT_EQ(connection()->statsReads, 2) << "a tick during a read is skipped";
    connection()->statsGate.open();
    // The held read needs a turn of the event loop to finish. Without it the next tick would still
    // find a read running and be skipped.
    spinFor(10ms);
    connection()->failStats = true;
    timers.advance(3s);
    EXPECT_TRUE(logged(QStringLiteral("VoiceCallService: getStats logging error: getStats failed"),
                       QStringLiteral("ICESTAT")));
    connection()->failStats = false;
    timers.advance(3s);
    // The four reads are the first one, the held one, the failed one and this one; the skipped
    // tick adds none.
    EXPECT_EQ(connection()->statsReads, 4) << "the timer goes on after a failed read";

    service().endCall();
    timers.advance(9s);
    EXPECT_EQ(connection()->statsReads, 4) << "stopped with the release";
}

TEST_F(VoiceCallServiceTest, TonesFollowTheState)
{
    ring();
    EXPECT_TRUE(sounds->players.isEmpty()) << "no system ringtone on the desktop";
    // Ends the incoming call, so that the outgoing one below starts from idle.
    service().handleCallEnded();

    ASSERT_TRUE(start());
    // The ring-back is the first player made, as ringing made none. The pointer is kept because
    // the second call must use this same player.
    FakeAudioPlayer *ringback = sounds->players.first();
    EXPECT_TRUE(ringback->playing);
    service().handleCallRejected(QStringLiteral("rejected"));
    EXPECT_FALSE(ringback->playing);
    ASSERT_EQ(sounds->players.size(), 2);
    FakeAudioPlayer *rejected = sounds->players.last();
    EXPECT_TRUE(rejected->playing) << "the rejection tone outlives the release";
    EXPECT_FALSE(rejected->looping);
    EXPECT_EQ(rejected->played.first(), soundData("rejected.wav"));
    EXPECT_EQ(service().callState(), CallState::idle);

    // The players are made once and reused; a second call loops the ring-back again.
    ASSERT_TRUE(start());
    EXPECT_EQ(sounds->players.size(), 2);
    EXPECT_TRUE(ringback->playing);
    // Two entries mean that play was asked for once per call on the one player.
    EXPECT_EQ(ringback->played.size(), 2);

    // A player that fails only logs.
    reset();
    sounds->failPlay = true;
    ASSERT_TRUE(start());
    EXPECT_TRUE(logged(QStringLiteral("VoiceCallService: ringback error: no audio output")));
    service().handleCallRejected(QStringLiteral("rejected"));
    EXPECT_TRUE(logged(QStringLiteral("VoiceCallService: rejected tone error: no audio output")));

    // The sound output starts later, off the GUI thread: its failure still reaches the log, and
    // the call goes on meanwhile.
    reset();
    sounds->failPlay = true;
    // Held starts stay pending until their gate opens, which separates asking for a tone from
    // learning that it failed.
    sounds->holdStarts = true;
    ASSERT_TRUE(start());
    EXPECT_EQ(sentTypes(), QStringList{"call_offer"});
    EXPECT_FALSE(logged(QStringLiteral("ringback error")));
    sounds->players.first()->startGate.open();
    EXPECT_TRUE(waitUntil([&] {
        return logged(QStringLiteral("VoiceCallService: ringback error: no audio output"));
    }));
    EXPECT_EQ(service().callState(), CallState::calling);
    service().handleCallRejected(QStringLiteral("rejected"));
    EXPECT_EQ(service().callState(), CallState::idle);
    EXPECT_FALSE(logged(QStringLiteral("rejected tone error")));
    // The call is already idle when this start fails, so the error has to reach the log without a
    // running call.
    sounds->players.last()->startGate.open();
    EXPECT_TRUE(waitUntil([&] {
        return logged(QStringLiteral("VoiceCallService: rejected tone error: no audio output"));
    }));
}
