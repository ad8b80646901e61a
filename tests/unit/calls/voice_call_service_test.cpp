/*
 * Runs the call engine through whole calls and single events, and checks its state, the messages
 * it sends, the media it opens and what it releases. The first test follows one outgoing call from
 * offer to hang-up, and the state table covers the transitions one event at a time. Later tests
 * deal with relay credentials, candidate queuing, toggles, bitrate caps and calls that end while
 * they are still starting. Tests with several cases call reset() between them, so a fault set on
 * the fake engine does not reach the next case.
 */
#include "unit/calls/voice_call_service_fixture.h"

TEST_F(VoiceCallServiceTest, OutgoingCallSendsTheTunedOfferAndConnectsThroughTheRelay)
{
    ASSERT_TRUE(start());
    EXPECT_EQ(service().callState(), CallState::calling);
    ASSERT_EQ(sentTypes(), QStringList{QStringLiteral("call_offer")});
    // Refers into the list, so it is read before further messages are appended, which may move the
    // elements.
    const Json &offer = sent.first();
    QStringList keys;
    for (const auto &[key, value] : offer.items())
        keys << QString::fromStdString(key);
    // The order is part of the check: Json is nlohmann's ordered_json, which keeps keys as they
    // were inserted.
    EXPECT_EQ(keys, QStringList({"type", "conversation_id", "sdp", "sdp_type"}));
    EXPECT_EQ(offer["conversation_id"], 12);
    EXPECT_EQ(offer["sdp_type"], "offer");
    const QString sdp = QString::fromStdString(offer["sdp"].get<std::string>());
    // The Opus settings stand directly after the rtpmap line of their payload type, 111.
    EXPECT_TRUE(sdp.contains(
        QStringLiteral("a=rtpmap:111 OPUS/48000/2\r\na=fmtp:111 "
                       "maxaveragebitrate=64000;stereo=0;useinbandfec=1;usedtx=1\r\n")))
        << sdp.toStdString();
    // The tuned text is also the local description, so both sides work from the same SDP.
    EXPECT_EQ(connection()->localDescription->sdp, sdp);

    // Relay only, the four keys, the credentials from the backend.
    const PeerConnectionConfiguration &configuration = connection()->configuration;
    // With the relay policy, ICE uses candidates of type relay and leaves direct addresses out.
    EXPECT_EQ(configuration.iceTransportPolicy, "relay");
    EXPECT_EQ(configuration.bundlePolicy, "max-bundle");
    EXPECT_EQ(configuration.rtcpMuxPolicy, "require");
    EXPECT_EQ(configuration.sdpSemantics, "unified-plan");
    ASSERT_EQ(configuration.iceServers.size(), 1);
    EXPECT_EQ(configuration.iceServers.first().urls, QStringList{kRelay});
    EXPECT_EQ(backend.requestsTo(kCredentialsPath).size(), 1);
    EXPECT_EQ(connection()->addedTracks.size(), 1);
    EXPECT_TRUE(engine->requests.first().audio && !engine->requests.first().video);

    // Ring-back while calling.
    ASSERT_EQ(sounds->players.size(), 1);
    EXPECT_TRUE(sounds->players.first()->playing);
    EXPECT_TRUE(sounds->players.first()->looping);
    EXPECT_EQ(sounds->players.first()->played.first(), soundData("ringback.wav"));

    connection()->emitLocalCandidate(kRelayCandidate, QStringLiteral("audio0"), 0);
    // An empty candidate marks the end of gathering. It is not passed on, so only one
    // ice_candidate follows the offer.
    connection()->emitLocalCandidate(QString());
    ASSERT_EQ(sentTypes(), QStringList({"call_offer", "ice_candidate"}));
    // Comparing the dumped text checks the order of the keys as well as the values.
    EXPECT_EQ(sent.last().dump(),
              Json::parse(R"({"type":"ice_candidate","conversation_id":12,"candidate":")"
                          + kRelayCandidate.toStdString()
                          + R"(","sdp_mid":"audio0","sdp_mline_index":0})")
                  .dump());

    answer();
    EXPECT_TRUE(service().remoteDescriptionSet());
    // An applied answer is not yet a connection: the call stays in `calling`, and the ring-back
    // goes on, until the connected state below.
    EXPECT_EQ(service().callState(), CallState::calling);
    connection()->emitConnectionState(PeerConnectionState::connected);
    EXPECT_EQ(service().callState(), CallState::inCall);
    EXPECT_FALSE(sounds->players.first()->playing);
    EXPECT_EQ(states, QList<CallState>({CallState::calling, CallState::inCall}));
    EXPECT_TRUE(logged(QStringLiteral("CallState.calling → CallState.inCall")));
    EXPECT_TRUE(logged(QStringLiteral("SDP[caller-local-offer] m=audio"), QStringLiteral("SDP")));

    service().endCall();
    EXPECT_EQ(sentTypes().last(), "call_end");
    expectReleased("after the hang-up");
    // Read through the engine, as the service itself no longer has a connection.
    EXPECT_TRUE(connection()->closed);
    EXPECT_TRUE(
        std::static_pointer_cast<FakeMediaStreamTrack>(engine->lastStream()->tracks().first())
            ->stopped);

    // The relay password reached no log line.
    const QString password = connection()->configuration.iceServers.first().credential;
    // An empty password is contained in any text, so the loop below would mean nothing without
    // this check.
    ASSERT_FALSE(password.isEmpty());
    for (const LogEntry &entry : LoggerService::instance().buffer())
        EXPECT_FALSE(entry.message.contains(password)) << entry.message.toStdString();
}

// The state table: each row reaches a state, applies one event, and names the state and the
// signalling that follow.
TEST_F(VoiceCallServiceTest, StateTable)
{
    using Step = std::function<void(VoiceCallServiceTest &)>;
    // A step gets the fixture as an argument, which is why its members are public.
    const Step none = [](VoiceCallServiceTest &) {};
    // The assertion leaves only the lambda; the row goes on and its checks then fail under the
    // row's name.
    const Step calling = [](VoiceCallServiceTest &t) { ASSERT_TRUE(t.start()); };
    const Step ringing = [](VoiceCallServiceTest &t) { t.ring(); };
    // Accepting sends a call_answer and leaves the call in `connecting` until media or the
    // connected state arrives.
    const Step connecting = [](VoiceCallServiceTest &t) {
        t.ring();
        ASSERT_TRUE(t.accept());
    };
    // Sends a call_offer on the way. The loop counts it as part of reaching the state, not as an
    // effect of the event.
    const Step inCall = [](VoiceCallServiceTest &t) {
        ASSERT_TRUE(t.start());
        t.answer();
        t.connection()->emitConnectionState(PeerConnectionState::connected);
    };
    const struct
    {
        const char *name;
        Step reach;
        Step event;
        CallState to;
        QStringList signalled; // types handed to the callback by the event
    } rows[] = {
        {"idle + startCall", none, calling, CallState::calling, {"call_offer"}},
        {"idle + startCall without a microphone",
         none,
         [](VoiceCallServiceTest &t) {
             // Set on the fake engine for this row only, since reset() puts a new engine state in
             // place before the next one.
             t.engine->audioError = QStringLiteral("NotFoundError: no microphone");
             // The start fails before an offer has gone out, and the row still expects a call_end
             // for the conversation.
             EXPECT_FALSE(t.start());
             EXPECT_EQ(t.service().lastStartFailure(), CallStartFailure::micNotFound);
         },
         CallState::idle,
         {"call_end"}},
        {"calling + answer applied",
         calling,
         [](VoiceCallServiceTest &t) { t.answer(); },
         CallState::calling,
         {}},
        {"calling + connected",
         calling,
         [](VoiceCallServiceTest &t) {
             t.connection()->emitConnectionState(PeerConnectionState::connected);
         },
         CallState::inCall,
         {}},
        {"calling + first remote track",
         calling,
         [](VoiceCallServiceTest &t) { t.connection()->emitRemoteTrack(QStringLiteral("audio")); },
         CallState::inCall,
         {}},
        {"calling + rejected",
         calling,
         [](VoiceCallServiceTest &t) {
             // The peer already knows the call is over, so a rejection releases it without sending
             // anything.
             t.service().handleCallRejected(QStringLiteral("rejected"));
         },
         CallState::idle,
         {}},
        {"idle + incoming offer", none, ringing, CallState::ringing, {}},
        {"ringing + another offer",
         ringing,
         [](VoiceCallServiceTest &t) { t.ring(77); },
         CallState::ringing,
         {"call_reject"}},
        {"inCall + another offer",
         inCall,
         [](VoiceCallServiceTest &t) { t.ring(77); },
         CallState::inCall,
         {"call_reject"}},
        {"ringing + acceptCall",
         ringing,
         [](VoiceCallServiceTest &t) { ASSERT_TRUE(t.accept()); },
         CallState::connecting,
         {"call_answer"}},
        {"connecting + first remote track",
         connecting,
         [](VoiceCallServiceTest &t) { t.connection()->emitRemoteTrack(QStringLiteral("audio")); },
         CallState::inCall,
         {}},
        {"connecting + connected",
         connecting,
         [](VoiceCallServiceTest &t) {
             t.connection()->emitConnectionState(PeerConnectionState::connected);
         },
         CallState::inCall,
         {}},
        {"ringing + accept step fails",
         ringing,
         [](VoiceCallServiceTest &t) {
             // The failure hits in the middle of accepting, after the member has taken the call,
             // so the caller is told with a call_end.
             t.engine->failRemoteDescription = true;
             EXPECT_FALSE(t.accept());
         },
         CallState::idle,
         {"call_end"}},
        {"inCall + endCall",
         inCall,
         [](VoiceCallServiceTest &t) { t.service().endCall(); },
         CallState::idle,
         {"call_end"}},
        {"ringing + endCall",
         ringing,
         [](VoiceCallServiceTest &t) { t.service().endCall(); },
         CallState::idle,
         {"call_end"}},
        {"ringing + handleCallEnded",
         ringing,
         [](VoiceCallServiceTest &t) { t.service().handleCallEnded(); },
         CallState::idle,
         {}},
        {"inCall + handleCallEnded",
         inCall,
         [](VoiceCallServiceTest &t) { t.service().handleCallEnded(); },
         CallState::idle,
         {}},
        {"inCall + disconnected",
         inCall,
         [](VoiceCallServiceTest &t) {
             // The end comes at once: no timer is advanced, so a lost connection gets no waiting
             // time here. As the peer did not end the call, a call_end is sent.
             t.connection()->emitConnectionState(PeerConnectionState::disconnected);
         },
         CallState::idle,
         {"call_end"}},
        {"calling + failed",
         calling,
         [](VoiceCallServiceTest &t) {
             t.connection()->emitConnectionState(PeerConnectionState::failed);
         },
         CallState::idle,
         {"call_end"}},
        {"connecting + failed",
         connecting,
         [](VoiceCallServiceTest &t) {
             t.connection()->emitConnectionState(PeerConnectionState::failed);
         },
         CallState::idle,
         {"call_end"}},
        {"inCall + rejected is ignored",
         inCall,
         [](VoiceCallServiceTest &t) { t.service().handleCallRejected(QStringLiteral("busy")); },
         CallState::inCall,
         {}},
        {"idle + handleCallEnded",
         none,
         [](VoiceCallServiceTest &t) { t.service().handleCallEnded(); },
         CallState::idle,
         {}},
    };
    for (const auto &row : rows) {
        reset();
        row.reach(*this);
        // Messages sent up to here belong to reaching the state. For "inCall + another offer" this
        // is 1, the call_offer, and only the call_reject after it is compared.
        const qsizetype before = sent.size();
        row.event(*this);
        EXPECT_EQ(service().callState(), row.to) << row.name;
        EXPECT_EQ(sentTypes().mid(before), row.signalled) << row.name;
        // Whichever way a row ends in idle, it must have let go of the same things.
        if (row.to == CallState::idle)
            expectReleased(row.name);
        for (const Json &message : sent.mid(before)) {
            // The second caller rings in conversation 77, and the rejection must go there. The
            // running call in 12 must not be touched by it.
            const qint64 expected = message["type"] == "call_reject" ? 77 : 12;
            EXPECT_EQ(message["conversation_id"], expected) << row.name;
        }
        // The first condition keeps last() away from an empty list in rows that signal nothing.
        if (!sent.mid(before).isEmpty() && sent.last()["type"] == "call_reject") {
            EXPECT_EQ(sent.last()["reason"], "busy") << row.name;
        }
    }
}

// A refused start leaves the ringing call as it was: its conversation is kept, no message goes
// out, no media is requested and no failure reason is recorded.
TEST_F(VoiceCallServiceTest, StartCallRefusedWhileACallExists)
{
    ring();
    EXPECT_FALSE(start());
    EXPECT_EQ(service().callState(), CallState::ringing);
    EXPECT_EQ(service().conversationId(), 12);
    EXPECT_FALSE(service().lastStartFailure());
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(engine->requests.isEmpty());
}

TEST_F(VoiceCallServiceTest, VideoCallFallsBackToAudioWhenOnlyTheCameraFails)
{
    // Fails requests that include video, so the first one, for both, is refused and the second
    // asks for audio alone.
    engine->videoError = QStringLiteral("NotReadableError: camera busy");
    ASSERT_TRUE(start(true));
    EXPECT_FALSE(service().lastStartFailure());
    // Still a video call although no camera track is sent, as the peer's picture can be received.
    EXPECT_TRUE(service().isVideoCall());
    EXPECT_EQ(engine->requests.size(), 2);
    EXPECT_FALSE(engine->requests.last().video);
    EXPECT_EQ(connection()->addedTracks.size(), 1);
    EXPECT_TRUE(logged(QStringLiteral("falling back to audio-only: NotReadableError")));

    reset();
    // A refused microphone fails the audio-only attempt as well, so there is nothing left to fall
    // back to. The reason reported is then the microphone's.
    engine->audioError = QStringLiteral("NotAllowedError: Permission denied");
    EXPECT_FALSE(start(true));
    EXPECT_EQ(service().lastStartFailure(), CallStartFailure::micPermissionDenied);
    ASSERT_EQ(sentTypes(), QStringList{"call_end"});
    EXPECT_EQ(sent.first()["conversation_id"], 12);
    EXPECT_TRUE(logged(QStringLiteral("audio-only fallback also failed [micPermissionDenied]")));
    expectReleased("refused microphone");
}

TEST_F(VoiceCallServiceTest, NoRelayServerMeansTurnUnavailable)
{
    const struct
    {
        const char *name;
        TurnCredentialsScript script;
        // Whether an offer goes out. A failed fetch ends the start before that; an answer with
        // STUN alone does not.
        bool offered;
    } cases[] = {
        {"401", {kSecret, {kRelay}, 86400, 401}, false},
        {"500", {kSecret, {kRelay}, 86400, 500}, false},
        // A STUN-only answer builds a connection; it gathers nothing and ends the call then.
        {"STUN only", {kSecret, {QStringLiteral("stun:127.0.0.1:3478")}, 86400}, true},
    };
    for (const auto &c : cases) {
        reset();
        backend.serveTurnCredentials(c.script);
        const bool started = start();
        EXPECT_EQ(started, c.offered) << c.name;
        if (!c.offered) {
            EXPECT_EQ(service().lastStartFailure(), CallStartFailure::turnUnavailable) << c.name;
            EXPECT_EQ(sentTypes(), QStringList{"call_end"}) << c.name;
            // Without relay servers the start gives up before a connection is made.
            EXPECT_TRUE(engine->connections.isEmpty()) << c.name;
            expectReleased(c.name);
            continue;
        }
        EXPECT_EQ(sentTypes(), QStringList{"call_offer"}) << c.name;
        // Gathering completes without a single candidate. With the relay-only policy a STUN server
        // can supply none, so the call ends once the grace time has passed.
        connection()->emitGatheringState(IceGatheringState::gathering);
        connection()->emitGatheringState(IceGatheringState::complete);
        // The timers are moved by hand, so the test does not wait for the grace time in reality.
        timers.advance(VoiceCallService::relayCandidateGrace);
        EXPECT_EQ(sentTypes(), QStringList({"call_offer", "call_end"})) << c.name;
        expectReleased(c.name);
    }
    // Not cached: after the 500, a good answer is fetched for the next call.
    reset();
    backend.serveTurnCredentials({kSecret, {kRelay}, 86400});
    EXPECT_TRUE(start());
}

TEST_F(VoiceCallServiceTest, CallsReuseFreshRelayCredentialsUntilTheMemberChanges)
{
    QDateTime now(QDate(2025, 3, 1), QTime(10, 0));
    // Reads the local `now` by reference, so assigning to it moves the clock.
    Clock::setSource([&now] { return now; });
    // Resets the clock on any way out, also when an ASSERT returns early. Declared after `now`, it
    // is destroyed first, so the clock is not left reading a dead variable.
    struct ClockBack
    {
        ~ClockBack() { Clock::reset(); }
    } clockBack;
    backend.serveTurnCredentials({kSecret, {kRelay}, 100});
    const auto fetches = [&] { return backend.requestsTo(kCredentialsPath).size(); };
    // ttl 100: kept for 90 s, so the call at 30 s reuses the first credentials.
    const QDateTime first = now;
    // Seconds since the first call and the total number of fetches by then. The one at 95 s is
    // past the 90 s and fetches anew.
    const std::pair<int, qsizetype> calls[] = {{0, 1}, {30, 1}, {95, 2}};
    for (const auto &[at, expected] : calls) {
        now = first.addSecs(at);
        ASSERT_TRUE(start()) << at;
        // Ends the call, as the next start would be refused while one exists.
        service().endCall();
        EXPECT_EQ(fetches(), expected) << "call at " << at << " s";
    }
    // A refused fetch is not kept: the next call asks again.
    backend.enqueue("GET", kCredentialsPath, FakeResponse::json(R"({"success":false})", 500));
    // The credentials fetched at 95 s ran out at 185 s. So the first start here takes the queued
    // 500 as fetch 3, and the second gets a good answer as fetch 4.
    now = first.addSecs(200);
    EXPECT_FALSE(start());
    EXPECT_TRUE(start());
    service().endCall();
    EXPECT_EQ(fetches(), 4);
    // Signed out and in again: the next call fetches anew.
    runTask(ApiService::instance().logout());
    // The same member as before: signing out had already dropped the credentials, so the id makes
    // no difference.
    runTask(ApiService::instance().saveTokens(
        QStringLiteral("access-token"), QStringLiteral("refresh-token"), QStringLiteral("A12345")));
    ASSERT_TRUE(start());
    EXPECT_EQ(fetches(), 5);
}

TEST_F(VoiceCallServiceTest, TurnsAddressesAreSkippedWithOneWarning)
{
    backend.serveTurnCredentials(
        {kSecret, {kRelay, QStringLiteral("turns:127.0.0.1:5349?transport=tcp")}, 86400});
    ASSERT_TRUE(start());
    // The backend lists two relay addresses, but only the "turn:" one reaches the connection,
    // within a single server entry.
    ASSERT_EQ(connection()->configuration.iceServers.size(), 1);
    EXPECT_EQ(connection()->configuration.iceServers.first().urls, QStringList{kRelay});
    EXPECT_TRUE(logged(QStringLiteral("1 \"turns:\" relay address(es) skipped")));
}

TEST_F(VoiceCallServiceTest, CandidatesBeforeTheAnswerAreAddedInOrderAfterIt)
{
    ASSERT_TRUE(start());
    candidate(QStringLiteral("candidate:a"), QStringLiteral("audio0"), 0);
    candidate(QStringLiteral("candidate:bad"), QStringLiteral("audio0"), 0);
    candidate(QStringLiteral("candidate:c"), QStringLiteral("video1"), 1);
    // Without a remote description a connection cannot take candidates, so they wait in the
    // service, still including the bad one.
    EXPECT_EQ(service().pendingCandidateCount(), 3);
    EXPECT_TRUE(connection()->addedCandidates.isEmpty());
    // Set before the answer, because applying the answer is what empties the queue.
    connection()->rejectCandidate = [](const IceCandidate &c) {
        return c.candidate == QLatin1String("candidate:bad");
    };
    answer();
    // Three were queued and the middle one refused. It is logged and skipped, and the one behind
    // it is still added.
    ASSERT_EQ(connection()->addedCandidates.size(), 2);
    EXPECT_EQ(connection()->addedCandidates.at(0).candidate, "candidate:a");
    EXPECT_EQ(connection()->addedCandidates.at(1).candidate, "candidate:c");
    EXPECT_EQ(connection()->addedCandidates.at(1).sdpMid, "video1");
    EXPECT_EQ(connection()->addedCandidates.at(1).sdpMLineIndex, 1);
    EXPECT_EQ(service().pendingCandidateCount(), 0);
    EXPECT_TRUE(logged(QStringLiteral("❌ Error adding queued candidate: addIceCandidate")));

    // After the answer, straight in; a failing one is dropped.
    candidate(QStringLiteral("candidate:d"));
    candidate(QStringLiteral("candidate:bad"));
    // The two from the queue plus candidate:d.
    EXPECT_EQ(connection()->addedCandidates.size(), 3);
    EXPECT_TRUE(logged(QStringLiteral("❌ ICE candidate error: ")));
    // A refused candidate costs at most one path, so it does not end the call.
    EXPECT_EQ(service().callState(), CallState::calling);
}

TEST_F(VoiceCallServiceTest, CandidatesWhileRingingWaitForTheAcceptedCall)
{
    candidate(QStringLiteral("candidate:idle"));
    // In idle there is no call a candidate could belong to; one kept here would end up in the next
    // call.
    EXPECT_EQ(service().pendingCandidateCount(), 0) << "dropped in idle";

    ring();
    // Arrives before the member has accepted, when no connection exists yet. It has to survive
    // until accept() has set the offer.
    candidate(QStringLiteral("candidate:early"));
    EXPECT_EQ(service().pendingCandidateCount(), 1);
    ASSERT_TRUE(accept());
    ASSERT_EQ(connection()->addedCandidates.size(), 1);
    EXPECT_EQ(connection()->addedCandidates.first().candidate, "candidate:early");
    // The peer's offer is applied unchanged; the tuning is for our own descriptions.
    EXPECT_EQ(connection()->remoteDescription->sdp, kAudioOffer);
    // The answer carries the Opus parameters too.
    EXPECT_TRUE(QString::fromStdString(sent.last()["sdp"].get<std::string>())
                    .contains(QLatin1String("a=fmtp:111 minptime=10;maxaveragebitrate=64000;"
                                            "stereo=0;useinbandfec=1;usedtx=1")));
}

TEST_F(VoiceCallServiceTest, EdgeCasesOfIdleAndRepeatedStates)
{
    // Hanging up in idle does nothing at all, whereas an end reported by the peer signals idle
    // even when the state does not change.
    service().endCall();
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(states.isEmpty());
    service().handleCallEnded();
    EXPECT_EQ(states, QList<CallState>{CallState::idle});

    // Without a local stream there is nothing to mute, and the flag must not say otherwise.
    service().toggleMute();
    EXPECT_FALSE(service().isMuted());

    ASSERT_TRUE(start());
    // An audio call has no camera track, so the toggle leaves the flag as it is.
    service().toggleCamera();
    EXPECT_FALSE(service().isCameraOff());
    service().toggleMute();
    EXPECT_TRUE(service().isMuted());
    // Muting disables the track and keeps it, so unmuting needs no new capture.
    EXPECT_FALSE(engine->lastStream()->audioTracks().first()->enabled());
    service().toggleSpeaker();
    EXPECT_TRUE(service().isSpeakerOn());

    states.clear();
    connection()->emitRemoteTrack(QStringLiteral("audio"));
    connection()->emitConnectionState(PeerConnectionState::connected);
    // The first remote track and the connected state both report `inCall`, whichever comes first.
    // Listeners therefore get the same state twice and must cope with that.
    EXPECT_EQ(states, QList<CallState>({CallState::inCall, CallState::inCall}));
    EXPECT_TRUE(service().remoteStream());

    // A track without a stream changes nothing.
    connection()->emitRemoteTrack(QStringLiteral("video"), false);
    EXPECT_EQ(service().remoteStream(), connection()->lastRemoteStream);

    QList<std::shared_ptr<MediaStream>> remoteStreams;
    // The context object of the connection below. Declared after the list, it is destroyed first
    // and ends the connection before the list goes.
    QObject listener;
    QObject::connect(&service(), &VoiceCallService::remoteStreamChanged, &listener,
                     [&](std::shared_ptr<MediaStream> stream) { remoteStreams.append(stream); });
    service().handleCallEnded();
    ASSERT_EQ(remoteStreams.size(), 1);
    // Listeners are told with a null stream to let go of the remote one, which is disposed in the
    // same release.
    EXPECT_EQ(remoteStreams.first(), nullptr);
    EXPECT_TRUE(
        connection()->lastRemoteStream
        && std::static_pointer_cast<FakeMediaStream>(connection()->lastRemoteStream)->disposed);
}

TEST_F(VoiceCallServiceTest, VideoCallTogglesAndCaps)
{
    ASSERT_TRUE(start(true));
    // A video call starts with the speaker on, unlike an audio call, where it had to be switched
    // on.
    EXPECT_TRUE(service().isSpeakerOn());
    // The senders follow the order in which the tracks were added, audio at 0 and video at 1.
    ASSERT_EQ(connection()->fakeSenders.size(), 2);
    const RtpParameters audio = connection()->fakeSenders.at(0)->current;
    const RtpParameters video = connection()->fakeSenders.at(1)->current;
    ASSERT_EQ(audio.encodings.size(), 1);
    EXPECT_EQ(audio.encodings.first().maxBitrate, 64000);
    // A frame rate makes no sense for sound, so the audio cap sets the bitrate alone.
    EXPECT_FALSE(audio.encodings.first().maxFramerate);
    ASSERT_EQ(video.encodings.size(), 1);
    const RtpEncodingParameters &encoding = video.encodings.first();
    EXPECT_TRUE(encoding.active);
    // In bits per second: 8000000 is the 8 Mbps of the log line, as 64000 is its 64 kbps.
    EXPECT_EQ(encoding.maxBitrate, 8000000);
    EXPECT_EQ(encoding.maxFramerate, 60.0);
    EXPECT_EQ(encoding.numTemporalLayers, 1);
    EXPECT_EQ(encoding.scaleResolutionDownBy, 1.0);
    EXPECT_EQ(encoding.priority, "low");
    EXPECT_TRUE(logged(
        QStringLiteral("VoiceCallService: 🎚️ Video ~8 Mbps @60fps bitrate cap applied")));
    EXPECT_TRUE(
        logged(QStringLiteral("VoiceCallService: 🎚️ Audio 64 kbps bitrate cap applied")));

    service().toggleCamera();
    EXPECT_TRUE(service().isCameraOff());
    // The camera toggle disables the video track and leaves the audio track running.
    EXPECT_FALSE(engine->lastStream()->videoTracks().first()->enabled());
    EXPECT_TRUE(engine->lastStream()->audioTracks().first()->enabled());
    runTask(service().switchCamera());
    EXPECT_EQ(engine->switchCameraCalls, 1);
    EXPECT_TRUE(logged(QStringLiteral("🔄 Camera switched")));

    // A switch the engine refuses is logged once as a warning; the call and its camera go on.
    engine->switchCameraError = QStringLiteral("the camera \"Test pattern 2\" cannot be linked");
    runTask(service().switchCamera());
    int failures = 0;
    for (const LogEntry &entry : LoggerService::instance().buffer()) {
        if (entry.message.startsWith(QLatin1String("VoiceCallService: switchCamera failed: "))) {
            ++failures;
            EXPECT_EQ(entry.level, LogLevel::warning);
            EXPECT_TRUE(entry.message.endsWith(QLatin1String("cannot be linked")));
        }
    }
    // Exactly one warning, although the earlier successful switch went through the same method.
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(service().callState(), CallState::calling);
    EXPECT_EQ(engine->lastStream()->videoTracks().size(), 1);
    EXPECT_EQ(sentTypes(), QStringList{"call_offer"});
}

TEST_F(VoiceCallServiceTest, BitrateCapsCoverEveryEncodingAndNeverStopTheCall)
{
    RtpParameters two;
    // Two encodings for a sender, so a cap set on the first alone would be found out.
    two.encodings = {RtpEncodingParameters{}, RtpEncodingParameters{}};
    engine->senderParameters = two;
    ASSERT_TRUE(start(true));
    for (const auto &sender : connection()->fakeSenders) {
        const bool video = sender->track()->kind() == QLatin1String("video");
        ASSERT_EQ(sender->current.encodings.size(), 2);
        for (const RtpEncodingParameters &encoding : sender->current.encodings) {
            EXPECT_EQ(encoding.maxBitrate, video ? 8000000 : 64000);
            // The audio encodings expect no frame rate at all, not a rate of 0.
            EXPECT_EQ(encoding.maxFramerate, video ? std::optional<double>(60) : std::nullopt);
        }
    }

    reset();
    // The caps only tune the call. When the sender refuses them the failure is logged, no success
    // line appears and the offer still goes out.
    engine->failSenders = true;
    ASSERT_TRUE(start(true));
    EXPECT_TRUE(logged(QStringLiteral("VoiceCallService: _applyBitrateCaps failed: setParameters "
                                      "refused")));
    EXPECT_FALSE(logged(QStringLiteral("bitrate cap applied")));
    EXPECT_EQ(sentTypes(), QStringList{"call_offer"});

    reset();
    ASSERT_TRUE(start(false));
    // The caps are set for video calls; in an audio call the sender's parameters are not touched.
    EXPECT_TRUE(connection()->fakeSenders.first()->applied.isEmpty()) << "audio calls keep theirs";
}

TEST_F(VoiceCallServiceTest, AHangUpWhileStartingAbandonsTheStart)
{
    // While the microphone is being opened.
    engine->mediaGate.close();
    // Started but not awaited. It runs until the closed gate holds it, which is the moment the
    // next line waits for.
    auto task = service().startCall(12);
    ASSERT_TRUE(waitUntil([&] { return engine->mediaGate.waiting() == 1; }));
    service().endCall();
    // The hang-up is signalled while the start is still held, so the start must not send a second
    // call_end when it goes on.
    EXPECT_EQ(sentTypes(), QStringList{"call_end"});
    engine->mediaGate.open();
    // When it resumes, the start has to notice that its call is over and report failure instead of
    // continuing with the offer.
    EXPECT_FALSE(runTask(std::move(task)));
    EXPECT_EQ(sentTypes(), QStringList{"call_end"}) << "no offer for an ended call";
    expectReleased("hang-up during the capture");
    // The stream opened only after the hang-up, too late for the release to find it. The abandoned
    // start has to dispose of it itself, or the microphone would stay open.
    EXPECT_TRUE(engine->lastStream()->disposed);

    // While the relay credentials are still on their way.
    reset();
    backend.clearRoutes();
    FakeResponse delayed = FakeResponse::json(
        R"({"uris":["turn:127.0.0.1:3478?transport=udp"],"username":"1:A1","password":"p"})");
    // Holds the answer back for 300 ms, so the call can be ended after the request has arrived but
    // before the credentials do.
    delayed.delayMs = 300;
    backend.setRoute("GET", kCredentialsPath, delayed);
    auto second = service().startCall(12);
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo(kCredentialsPath).size() == 1; }));
    service().handleCallEnded();
    EXPECT_FALSE(runTask(std::move(second)));
    // The peer ended this call, so there is no call_end either.
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(engine->connections.isEmpty());
    expectReleased("remote end during the credential fetch");

    // While the answer's remote description is being set.
    reset();
    backend.serveTurnCredentials({kSecret, {kRelay}, 86400});
    ring();
    engine->connectionGate.close();
    auto third = service().acceptCall(kAudioOffer, QStringLiteral("offer"));
    // The accepted call is now held at the gate of its connection.
    ASSERT_TRUE(waitUntil([&] { return engine->connectionGate.waiting() == 1; }));
    service().handleCallEnded();
    // Opened only after the end, so the rest of acceptCall runs with its call already gone.
    engine->connectionGate.open();
    EXPECT_FALSE(runTask(std::move(third)));
    EXPECT_TRUE(sent.isEmpty()) << "no answer for an ended call";
    expectReleased("remote end during accept");
}

TEST_F(VoiceCallServiceTest, AcceptedVideoOfferWithAFailingCamera)
{
    ring();
    // Fails the camera only. Accepting falls back to audio just as an outgoing video call does,
    // and the answer is still sent.
    engine->videoError = QStringLiteral("NotFoundError: no camera");
    ASSERT_TRUE(accept(kVideoOffer));
    // Follows from the video section of the offer, not from the one track that could be opened.
    EXPECT_TRUE(service().isVideoCall());
    EXPECT_FALSE(service().lastStartFailure());
    EXPECT_EQ(sentTypes(), QStringList{"call_answer"});
    EXPECT_EQ(connection()->addedTracks.size(), 1);
    EXPECT_TRUE(
        logged(QStringLiteral("SDP[callee-remote-offer] m=video 9"), QStringLiteral("SDP")));
}

TEST_F(VoiceCallServiceTest, EndCallLogsWhereItCameFrom)
{
    ASSERT_TRUE(start());
    service().endCall();
    // State, conversation and the first stack frame must stand in one log entry, since logged()
    // looks at each message by itself.
    EXPECT_TRUE(
        logged(QStringLiteral("🛑🛑🛑 endCall() CALLED - current state: CallState.calling\n"
                              "🛑 Call was in conversation: 12\n🛑 Stack trace:\n#0 ")));
}
