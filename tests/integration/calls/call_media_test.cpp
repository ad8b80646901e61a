// Calls end to end on loopback through the app's real engine (see CallMediaFixture): sound and
// pictures both ways through the relay, candidates in every order, the refusals and failures
// that end a call.
#include "fake_chat_server.h"
#include "integration/calls/call_media_fixture.h"
#include "services/calls/call_sdp.h"
#include "services/platform/media_stream.h"
#include "services/platform/media_stream_track.h"
#include "support/run_task.h"
#include "support/test_cameras.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <algorithm>

using namespace std::chrono_literals;

// Each test gets a new fixture object, while the services are process-wide and are reset by SetUp
// and TearDown. The usual order is sound server, peer, call: the engine needs a microphone when
// the call starts, and the peer must be there to receive the offer.
class CallMediaTest : public CallMediaFixture
{
};

TEST_F(CallMediaTest, OutgoingCallFlowsBothWaysThroughTheRelay)
{
    ASSERT_TRUE(startPulse());
    ASSERT_TRUE(startPeer());
    ASSERT_TRUE(runTask(service().startCall(kConversation), 20s));

    // One credential request with the bearer alone.
    const auto requests = backend.requestsTo(QString::fromLatin1(FakeBackend::turnCredentialsPath));
    // Fatal on a mismatch, since first() below needs an entry.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().header("Authorization"), "Bearer access-token");
    EXPECT_FALSE(requests.first().hasHeader("X-Device-Key"));
    EXPECT_FALSE(requests.first().header("User-Agent").startsWith("KALVORO"));

    // The offer frame, without the engine's "target_user_id": whole lines ending in CRLF, the
    // Opus parameters right after the rtpmap.
    ASSERT_FALSE(sentSoFar().isEmpty());
    // `sent` can be read directly because sentSoFar has just waited for everything sent up to now.
    // The same pattern returns below: first the call that waits, then the member.
    ASSERT_EQ(text(sent.first()["type"]), "call_offer");
    QStringList keys;
    for (const auto &[key, value] : sent.first().items())
        keys << QString::fromStdString(key);
    // The JSON type keeps keys in the order they arrived, so this checks their order as well as
    // their names.
    EXPECT_EQ(keys, QStringList({"type", "conversation_id", "sdp", "sdp_type"}));
    EXPECT_EQ(sent.first()["conversation_id"], kConversation);
    const QString offer = text(sent.first()["sdp"]);
    EXPECT_TRUE(offer.startsWith(QLatin1String("v=0\r\n")));
    EXPECT_TRUE(offer.endsWith(QLatin1String("\r\n")));
    // Matches a line feed with anything but a carriage return before it, that is, a line not ended
    // by CRLF.
    EXPECT_FALSE(offer.contains(QRegularExpression(QStringLiteral("[^\\r]\\n"))));
    EXPECT_TRUE(offer.contains(QRegularExpression(QStringLiteral(
        "a=rtpmap:111 OPUS/48000/2\\r\\na=fmtp:111 [^\\r]*maxaveragebitrate=64000;stereo=0;"
        "useinbandfec=1;usedtx=1\\r\\n"))))
        << offer.toStdString();
    // The media ids the offer names, for instance "audio0" from "a=mid:audio0"; each candidate
    // below must refer to one of them.
    QStringList mids;
    for (const QString &line : offer.split(QStringLiteral("\r\n"))) {
        if (line.startsWith(QLatin1String("a=mid:")))
            mids << line.mid(6);
    }

    // startCall returns once its own part is done; the connection comes up later, after the answer
    // and the candidates have crossed the socket.
    ASSERT_TRUE(inCall()) << callStateName(service().callState()).toStdString();
    EXPECT_TRUE(logged(QStringLiteral("CallState.calling → CallState.inCall")));
    int candidates = 0;
    for (const Json &message : sentSoFar()) {
        if (text(message["type"]) != QLatin1String("ice_candidate"))
            continue;
        ++candidates;
        EXPECT_TRUE(text(message["candidate"]).contains(QLatin1String(" typ relay ")));
        EXPECT_TRUE(mids.contains(text(message["sdp_mid"]))) << message.dump();
        EXPECT_TRUE(message["sdp_mline_index"].is_number_integer());
    }
    // Without this the loop above would also pass when no candidate was sent at all.
    EXPECT_GT(candidates, 0);

    // Sound both ways: the peer decodes the microphone's 440 Hz (through the voice filters),
    // the output's monitor carries the peer's 880 Hz.
    EXPECT_TRUE(peerHears(440)) << peerFrequency();
    EXPECT_TRUE(outputCarries(880));

    // Relay at both ends, seen from both sides.
    const auto stats = peerStats();
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->value("local").toString(), "relay");
    EXPECT_EQ(stats->value("remote").toString(), "relay");
    // The statistics are logged on a timer, so the line may come some time after the connection.
    EXPECT_TRUE(waitUntil(
        [&] {
            return logged(QStringLiteral("[CAND] local-candidate relay"),
                          QStringLiteral("ICESTAT"));
        },
        8s));

    service().endCall();
    EXPECT_EQ(sentTypes().count(QStringLiteral("call_end")), 1);
    // sentTypes in the check before has waited for the socket, so the last entry is the hang-up
    // and nothing followed it.
    EXPECT_EQ(sent.last().dump(), R"({"type":"call_end","conversation_id":12})");
    // coturn saw the app's allocation and relayed its media.
    EXPECT_TRUE(coturn.log().contains(QRegularExpression(
        QStringLiteral("user <\\d+:A12345>: incoming packet ALLOCATE processed, success"))));
    // Each counter must start with a digit from 1 to 9: packets and bytes, received and sent, are
    // all above zero. coturn writes its usage lines in its own time, hence the wait.
    EXPECT_TRUE(waitUntil(
        [&] {
            return coturn.log().contains(QRegularExpression(
                QStringLiteral("usage: realm=<test>, username=<\\d+:A12345>, rp=[1-9]\\d*, "
                               "rb=[1-9]\\d*, sp=[1-9]\\d*, sb=[1-9]\\d*")));
        },
        15s))
        << coturn.log().right(3000).toStdString();

    // The fixture checks that its password reached no console, log line or upload.
    EXPECT_EQ(backend.issuedTurnPasswords().size(), 1);
}

TEST_F(CallMediaTest, PolicyAllPairsTheHostCandidates)
{
    ASSERT_TRUE(startPulse());
    // Both ends need the wider policy. If one stayed relay-only it would contribute no host
    // candidate, and a host-to-host pair could not form.
    ASSERT_TRUE(startPeer(false, false, QStringLiteral("all")));
    // Set before startCall so that it holds for this call's connection.
    service().setIceTransportPolicyForTests(QStringLiteral("all"));
    ASSERT_TRUE(runTask(service().startCall(kConversation), 20s));
    ASSERT_TRUE(inCall());
    ASSERT_TRUE(peerHears(440));
    const auto stats = peerStats();
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->value("local").toString(), "host");
    EXPECT_EQ(stats->value("remote").toString(), "host");
    service().endCall();
}

TEST_F(CallMediaTest, CandidatesBeforeTheAnswerOrWhileRingingAreApplied)
{
    ASSERT_TRUE(startPulse());
    // Outgoing: the peer's candidates come before its answer.
    ASSERT_TRUE(startPeer());
    // Must be on before the call starts, or a quick answer would go straight through fromPeer.
    holdAnswer = true;
    ASSERT_TRUE(runTask(service().startCall(kConversation), 20s));
    // Both are needed: the answer to release later, and at least one candidate that overtook it.
    ASSERT_TRUE(waitUntil([&] { return !heldAnswer.isEmpty() && peerCandidates > 0; }, 15s));
    // The candidates travel the chat socket ahead of the answer; wait until the engine has one.
    EXPECT_TRUE(waitUntil([] { return service().pendingCandidateCount() > 0; }, 10s));
    sendAnswer(heldAnswer);
    ASSERT_TRUE(inCall());
    EXPECT_TRUE(logged(QStringLiteral("queued ICE candidates")));
    service().endCall();
    peer.stop();
    // The first call's microphone has to be released before the second call begins, so that the
    // two cannot be confused.
    ASSERT_TRUE(waitUntil([&] { return appRecordings().isEmpty(); }, 10s));

    // Incoming: the peer offers and sends candidates while the engine rings.
    sent.clear();
    // Back to zero, or the wait for the caller's candidates would be met by those of the first
    // peer. holdAnswer may stay on: this peer offers, and only answers are held.
    peerCandidates = 0;
    // A second peer object, local to the test. TearDown stops only the fixture's own peer, so this
    // one is stopped below.
    TestPeer caller(QStringLiteral(KALVORO_WEBRTC_TEST_PEER));
    ASSERT_TRUE(startPeer(caller, true));
    ASSERT_TRUE(waitUntil([&] { return service().callState() == CallState::ringing; }, 10s));
    ASSERT_TRUE(waitUntil([&] { return peerCandidates > 0; }, 10s));
    EXPECT_TRUE(waitUntil([] { return service().pendingCandidateCount() > 0; }, 10s));
    ASSERT_TRUE(runTask(service().acceptCall(incomingOffer, QStringLiteral("offer")), 20s));
    ASSERT_TRUE(inCall());
    // peerHears asks the fixture's own peer, so the caller's sound reports are read here with the
    // same tolerance of 25 Hz.
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto audio = caller.last(QStringLiteral("audio"));
            return audio && std::abs(audio->value("frequency").toDouble() - 440) < 25;
        },
        15s));
    service().endCall();
    caller.stop();
}

TEST_F(CallMediaTest, VideoOfferAcceptedWithTheTestCamera)
{
    // Chosen before the call is accepted, because that is when the camera is requested; TearDown
    // resets the choice.
    TestCameras::usePatterns();
    ASSERT_TRUE(startPulse());
    ASSERT_TRUE(startPeer(true, true));
    ASSERT_TRUE(waitUntil([&] { return service().callState() == CallState::ringing; }, 10s));
    EXPECT_TRUE(VoiceCallService::offerSendsVideo(incomingOffer)) << incomingOffer.toStdString();
    int remoteFrames = 0;
    QSize remoteSize;
    // Tracks already connected. The stream signal can come again with the same track, and a second
    // connection would count each picture twice.
    QList<MediaStreamTrack *> watched;
    // Connected before acceptCall so that the first remote stream is not missed.
    QObject::connect(&service(), &VoiceCallService::remoteStreamChanged, &peer,
                     [&](std::shared_ptr<MediaStream> stream) {
                         if (!stream)
                             return;
                         for (const auto &track : stream->videoTracks()) {
                             if (watched.contains(track.get()))
                                 continue;
                             watched << track.get();
                             QObject::connect(track.get(), &MediaStreamTrack::frameArrived, &peer,
                                              [&](const QImage &frame) {
                                                  ++remoteFrames;
                                                  remoteSize = frame.size();
                                              });
                         }
                     });
    ASSERT_TRUE(runTask(service().acceptCall(incomingOffer, QStringLiteral("offer")), 20s));
    ASSERT_FALSE(sentSoFar().isEmpty());
    ASSERT_EQ(text(sent.first()["type"]), "call_answer");
    const auto sections = CallSdp::summaryLines(QStringLiteral("a"), text(sent.first()["sdp"]));
    // One section for sound and one for pictures, in the order of the offer; the checks below read
    // the second.
    ASSERT_EQ(sections.size(), 2);
    EXPECT_TRUE(sections.at(1).contains(QLatin1String("dir=sendrecv codecs=[VP8/90000]")))
        << sections.at(1).toStdString();
    EXPECT_TRUE(service().isVideoCall());
    ASSERT_TRUE(inCall());
    // The peer receives pictures 640 wide while the app receives 320 by 240, so pictures handed
    // back to their own sender would be noticed.
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto video = peer.last(QStringLiteral("video"));
            return video && video->value("frames").toInt() > 10
                   && video->value("width").toInt() == 640;
        },
        15s));
    EXPECT_TRUE(peerHears(440));
    EXPECT_TRUE(waitUntil([&] { return remoteFrames > 5; }, 10s)) << remoteFrames;
    EXPECT_EQ(remoteSize, QSize(320, 240));
    // The local camera's preview comes as pictures too.
    int previews = 0;
    // Declared after the counter and therefore destroyed before it, which ends the connection
    // while the counter still exists.
    QObject preview;
    QObject::connect(service().localStream()->videoTracks().first().get(),
                     &MediaStreamTrack::frameArrived, &preview, [&] { ++previews; });
    EXPECT_TRUE(waitUntil([&] { return previews > 3; }, 5s));
    // The statistics name each stream's own kind: one audio and one video stream each way, the
    // pictures far heavier than the sound.
    QMap<QString, qlonglong> bytes;
    // Repeated until one read holds all four streams with pictures flowing. A kind counted twice
    // gives a map of one entry, so it can never pass, and its name appears in the failure text.
    ASSERT_TRUE(waitUntil(
        [&] {
            bytes = lastRtpBytes();
            return bytes.size() == 4 && bytes.value("IN video") > 0 && bytes.value("OUT video") > 0;
        },
        10s))
        << QStringList(bytes.keys()).join(',').toStdString();
    // With 20000 bytes of sound sent, more than 60000 bytes of pictures are required.
    EXPECT_GT(bytes.value("OUT video"), 3 * bytes.value("OUT audio"));
    EXPECT_GT(bytes.value("IN video"), 2 * bytes.value("IN audio"));
    // The ratios alone would also hold with no sound at all, so both sound counts are checked for
    // themselves.
    EXPECT_GT(bytes.value("OUT audio"), 0);
    EXPECT_GT(bytes.value("IN audio"), 0);
    service().endCall();
}

TEST_F(CallMediaTest, VideoOfferWithAFailingCameraIsAnsweredWithAudio)
{
    // No camera on this machine and no test pattern: the camera request fails.
    ASSERT_TRUE(startPulse());
    ASSERT_TRUE(startPeer(true, true));
    ASSERT_TRUE(waitUntil([&] { return service().callState() == CallState::ringing; }, 10s));
    ASSERT_TRUE(runTask(service().acceptCall(incomingOffer, QStringLiteral("offer")), 20s));
    // Losing the camera does not count as a failed start: the call goes on with sound.
    EXPECT_FALSE(service().lastStartFailure());
    EXPECT_TRUE(logged(QStringLiteral("falling back to audio-only")));
    ASSERT_FALSE(sentSoFar().isEmpty());
    ASSERT_EQ(text(sent.first()["type"]), "call_answer");
    const auto sections = CallSdp::summaryLines(QStringLiteral("a"), text(sent.first()["sdp"]));
    // An SDP answer has as many media sections as its offer, so the video section stays even
    // though nothing is sent in it.
    ASSERT_EQ(sections.size(), 2);
    // Either direction will do, since both say that the app sends no pictures.
    EXPECT_TRUE(sections.at(1).contains(QLatin1String("dir=recvonly"))
                || sections.at(1).contains(QLatin1String("dir=inactive")))
        << sections.at(1).toStdString();
    ASSERT_TRUE(inCall());
    EXPECT_TRUE(peerHears(440));
    service().endCall();
}

TEST_F(CallMediaTest, RelayRefusalsEndTheCall)
{
    ASSERT_TRUE(startPulse());
    for (int status : {401, 500}) {
        // Each pass compares the whole list, so frames from the pass before must not remain.
        sent.clear();
        // Replaces the working answer from SetUp with one that carries the error status.
        backend.serveTurnCredentials({coturn.secret(), {coturn.turnUrl()}, 86400, status});
        EXPECT_FALSE(runTask(service().startCall(kConversation), 20s)) << status;
        EXPECT_EQ(sentTypes(), QStringList{"call_end"}) << status;
        EXPECT_EQ(service().lastStartFailure(), CallStartFailure::turnUnavailable) << status;
        // The refused call must let go of the microphone before the next pass starts.
        EXPECT_TRUE(waitUntil([&] { return appRecordings().isEmpty(); }, 10s)) << status;
    }
    // STUN only: an offer goes, no candidate, then one call_end.
    sent.clear();
    backend.serveTurnCredentials({coturn.secret(), {coturn.stunUrl()}, 86400});
    // The start itself succeeds because credentials arrived and an offer could go. With a STUN
    // address alone no relay candidate can be gathered, so the relay-only call ends by itself
    // afterwards.
    EXPECT_TRUE(runTask(service().startCall(kConversation), 20s));
    ASSERT_TRUE(waitUntil([] { return service().callState() == CallState::idle; }, 15s));
    // Comparing the full list also shows that no candidate was sent in between.
    EXPECT_EQ(sentTypes(), QStringList({"call_offer", "call_end"}));
}

TEST_F(CallMediaTest, NoMicrophoneMeansMicNotFound)
{
    // The sound server runs but has no source to record from, so the microphone request fails
    // rather than the connection to the server.
    ASSERT_TRUE(startPulse(PulseAudioServer::Source::none));
    EXPECT_FALSE(runTask(service().startCall(kConversation), 20s));
    EXPECT_EQ(service().lastStartFailure(), CallStartFailure::micNotFound);
    // A hang-up goes out although no offer did.
    EXPECT_EQ(sentTypes(), QStringList{"call_end"});
    EXPECT_TRUE(logged(QStringLiteral("getUserMedia(audio) failed [micNotFound]: NotFoundError")));
}

TEST_F(CallMediaTest, AHangUpDuringASlowCredentialFetchSendsNoOffer)
{
    ASSERT_TRUE(startPulse());
    // Takes away the credential route from SetUp so that the slow one below answers instead.
    backend.clearRoutes();
    FakeResponse slow = FakeResponse::json(
        R"({"uris":["turn:127.0.0.1:9?transport=udp"],"username":"1:A1","password":"p"})");
    // Leaves a second and a half between the request's arrival and the response, in which the
    // hang-up has to fall.
    slow.delayMs = 1500;
    backend.setRoute("GET", QString::fromLatin1(FakeBackend::turnCredentialsPath), slow);
    // Not awaited yet: the start runs on while the test watches the backend, and its result is
    // collected after the hang-up.
    auto start = service().startCall(kConversation);
    // Once the request has arrived the start is waiting for the response, so endCall meets it in
    // the middle of the fetch.
    ASSERT_TRUE(waitUntil(
        [&] {
            return !backend.requestsTo(QString::fromLatin1(FakeBackend::turnCredentialsPath))
                        .isEmpty();
        },
        15s));
    service().endCall();
    EXPECT_FALSE(runTask(std::move(start), 20s));
    // The late response must not revive the call: an offer sent after it would appear in this
    // list.
    EXPECT_EQ(sentTypes(), QStringList{"call_end"});
    EXPECT_EQ(service().callState(), CallState::idle);
}

TEST_F(CallMediaTest, ARelayThatDiesMidCallEndsTheCall)
{
    ASSERT_TRUE(startPulse());
    ASSERT_TRUE(startPeer());
    // Set before the call starts, so that its statistics ticks and its silence limit are the short
    // ones counted on below.
    service().setLimitsForTests(1s, 30s, 5s);
    ASSERT_TRUE(runTask(service().startCall(kConversation), 20s));
    ASSERT_TRUE(inCall());
    // Sound must be flowing first, so that the silence measured later comes from the lost relay
    // and not from a slow start.
    ASSERT_TRUE(peerHears(440));
    QElapsedTimer sinceKill;
    coturn.kill();
    sinceKill.start();
    // Looks at `sent` directly. Polling with sentTypes would send a typing frame on each try and
    // wait for it to arrive.
    const auto ended = [&] {
        return std::any_of(sent.cbegin(), sent.cend(),
                           [](const Json &frame) { return frame["type"] == "call_end"; });
    };
    // Waits longer than the limit checked next, so a call that ends late fails on its time with
    // the figure shown.
    ASSERT_TRUE(waitUntil(ended, 20s));
    // Five silent seconds, counted on the one-second statistics ticks; a second more for a
    // loaded machine.
    EXPECT_LT(sinceKill.elapsed(), 5000 + 2 * 1000 + 1000);
    EXPECT_EQ(service().callState(), CallState::idle);
    // Counted after one more wait on the socket, so a second hang-up sent right behind the first
    // would be seen.
    EXPECT_EQ(sentTypes().count(QStringLiteral("call_end")), 1);
}
