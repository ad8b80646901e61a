// The call engine where a real desktop differs from the test machine: a fresh cache and a slow
// sound server must not stall the window, a teardown that hangs must not hold up the next call,
// a capture that comes too late is no one's, camera switches cannot break the pipeline, and a
// call ends for a dead path but not for a held or muted one. Real coturn, PulseAudio (behind a
// proxy that holds its connections where that matters) and the webrtcbin test peer throughout.
#include "integration/calls/call_media_fixture.h"
#include "services/core/logger_service.h"
#include "services/platform/platform_registry.h"
#include "services/platform/webrtc_engine.h"
#include "support/pulse_audio_proxy.h"
#include "support/run_task.h"
#include "support/teardown_hold.h"
#include "support/test_cameras.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <optional>

using namespace std::chrono_literals;

class CallEngineResilienceTest : public CallMediaFixture
{
protected:
    bool ringing(std::chrono::milliseconds limit = 10s)
    {
        return waitUntil([] { return service().callState() == CallState::ringing; }, limit);
    }
    bool heard(const TestPeer &which, double frequency)
    {
        return waitUntil(
            [&] {
                const auto audio = which.last(QStringLiteral("audio"));
                return audio && std::abs(audio->value("frequency").toDouble() - frequency) < 25;
            },
            15s);
    }
    int peerVideoFrames() const
    {
        const auto video = peer.last(QStringLiteral("video"));
        return video ? video->value(QStringLiteral("frames")).toInt() : 0;
    }
    int sentCount(const QString &type)
    {
        return int(std::count_if(sent.cbegin(), sent.cend(),
                                 [&](const Json &frame) { return text(frame["type"]) == type; }));
    }

    // A device listing waits on the sound server, whose connections a socket in front of it
    // holds, and keeps the media worker with it: the call's search for a microphone waits
    // behind the listing, so the call stays calling while its ring-back starts. `breakOutput`
    // then spoils the tones' output, and both tones must log their failure. (A tone stopped
    // before its lane reaches it has nothing to report, and a server killed while a tone plays
    // is noticed by the sound library only a moment later: neither may decide what the test
    // sees.)
    void expectToneFailuresLogged(const std::function<void()> &breakOutput)
    {
        ASSERT_TRUE(startPulse());
        PulseAudioProxy heldSound(pulse->address(), 1h);
        ASSERT_TRUE(heldSound.start());
        auto listing = PlatformRegistry::instance().get<WebRtcEngine>()->enumerateDevices();
        ASSERT_TRUE(waitUntil([&] { return heldSound.connections() == 1; }, 30s));
        breakOutput();
        if (HasFatalFailure())
            return;

        // The ring-back meets the broken output while it should be playing.
        auto started = service().startCall(kConversation);
        EXPECT_TRUE(waitUntil(
            [&] { return logged(QStringLiteral("VoiceCallService: ringback error: ")); }, 10s));
        EXPECT_EQ(service().callState(), CallState::calling);

        // So does the tone of support's refusal.
        toApp({{"type", "call_rejected"},
               {"conversation_id", kConversation},
               {"reason", "rejected"}});
        ASSERT_TRUE(waitUntil([] { return service().callState() == CallState::idle; }, 5s));
        EXPECT_TRUE(waitUntil(
            [&] { return logged(QStringLiteral("VoiceCallService: rejected tone error: ")); },
            10s));

        // The listing goes on to the server; the start behind it, whose call is over, gives up.
        heldSound.release();
        EXPECT_FALSE(runTask(std::move(started), 20s));
        try {
            runTask(std::move(listing), 20s);
        } catch (const std::exception &) {
            // What the listing found, or that it gave up waiting, does not matter here.
        }
    }
};

TEST_F(CallEngineResilienceTest, TheFirstCallOnAFreshCacheWithASlowSoundServerKeepsTheWindowAlive)
{
    ASSERT_TRUE(startPulse());
    ASSERT_TRUE(startPeer());
    // A fresh cache: GStreamer scans every plug-in as it starts. Every connection to the sound
    // server waits three seconds.
    QTemporaryDir cache;
    const QByteArray previousCache = qgetenv("XDG_CACHE_HOME");
    qunsetenv("GST_REGISTRY");
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    PulseAudioProxy slowSound(pulse->address(), 3s);
    ASSERT_TRUE(slowSound.start());
    holdAnswer = true;

    // The GUI thread's 10 ms timer, and the longest it went without firing.
    qint64 longestGap = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    sinceTick.start();
    ticker.start(10ms);

    auto started = service().startCall(kConversation);
    // The ring-back tone plays through its held connection while the call is set up.
    EXPECT_TRUE(waitUntil([&] { return !appPlaybacks().isEmpty(); }, 90s));
    ASSERT_TRUE(runTask(std::move(started), 90s));
    ASSERT_TRUE(waitUntil([&] { return !heldAnswer.isEmpty(); }, 30s));
    EXPECT_EQ(service().callState(), CallState::calling);
    sendAnswer(heldAnswer);
    ASSERT_TRUE(inCall(30s));
    ticker.stop();
    qputenv("XDG_CACHE_HOME", previousCache);

    std::printf("longest gap of the GUI thread's 10 ms timer: %lld ms\n", longestGap);
    EXPECT_LT(longestGap, 1000);
    EXPECT_TRUE(QFile::exists(cache.filePath(QStringLiteral("gstreamer-1.0"))))
        << "GStreamer scanned into the fresh cache";
    EXPECT_GE(slowSound.connections(), 2) << "the tone and the microphone waited";
    EXPECT_TRUE(peerHears(440));
    EXPECT_FALSE(logged(QStringLiteral("ringback error")));
    service().endCall();
}

TEST_F(CallEngineResilienceTest, ATeardownThatNeverFinishesLeavesTheWorkerToTheNextCall)
{
    // The engine is handed the hold with the call's capture and connection: set before the call.
    TeardownHold hold;
    ASSERT_TRUE(startPulse());
    TestPeer first(QStringLiteral(KALVORO_WEBRTC_TEST_PEER));
    ASSERT_TRUE(startPeer(first, true));
    ASSERT_TRUE(ringing());
    ASSERT_TRUE(runTask(service().acceptCall(incomingOffer, QStringLiteral("offer")), 20s));
    ASSERT_TRUE(inCall());

    // Support ends the call; its pipeline's teardown hangs.
    toApp({{"type", "call_ended"}, {"conversation_id", kConversation}});
    ASSERT_TRUE(waitUntil([] { return service().callState() == CallState::idle; }, 5s));
    first.stop();

    // The next offer rings, and its answer goes out within 10 s of the accept.
    sent.clear();
    TestPeer second(QStringLiteral(KALVORO_WEBRTC_TEST_PEER));
    ASSERT_TRUE(startPeer(second, true));
    ASSERT_TRUE(ringing());
    QElapsedTimer sinceAccept;
    sinceAccept.start();
    auto accepted = service().acceptCall(incomingOffer, QStringLiteral("offer"));
    ASSERT_TRUE(waitUntil([&] { return sentCount(QStringLiteral("call_answer")) == 1; }, 20s));
    const qint64 answeredAfter = sinceAccept.elapsed();
    std::printf("call_answer %lld ms after the accept\n", answeredAfter);
    EXPECT_LT(answeredAfter, 10000);
    ASSERT_TRUE(runTask(std::move(accepted), 5s));
    ASSERT_TRUE(inCall());
    EXPECT_TRUE(heard(second, 440));

    // The abandoned pipeline is named once, with the devices it may still hold.
    const QStringList abandoned =
        webrtcDiagnostics().filter(QStringLiteral("did not finish within 5 s"));
    ASSERT_EQ(abandoned.size(), 1) << webrtcDiagnostics().join('\n').toStdString();
    EXPECT_TRUE(abandoned.first().contains(QLatin1String("call pipeline kalvoro-call-")))
        << abandoned.first().toStdString();
    EXPECT_TRUE(abandoned.first().contains(QLatin1String("microphone \"Test-Mikrofon\"")))
        << abandoned.first().toStdString();
    EXPECT_TRUE(abandoned.first().contains(QLatin1String("leaked")));

    service().endCall();
    hold.release();
}

TEST_F(CallEngineResilienceTest, ACaptureThatOpensTooLateIsStoppedAndNeverReused)
{
    ASSERT_TRUE(startPulse());
    TestPeer first(QStringLiteral(KALVORO_WEBRTC_TEST_PEER));
    ASSERT_TRUE(startPeer(first, true));
    ASSERT_TRUE(ringing());
    // Every connection to the sound server waits eleven seconds.
    PulseAudioProxy slowSound(pulse->address(), 11s);
    ASSERT_TRUE(slowSound.start());

    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(runTask(service().acceptCall(incomingOffer, QStringLiteral("offer")), 30s));
    const qint64 gaveUpAfter = clock.elapsed();
    std::printf("the accept gave up after %lld ms\n", gaveUpAfter);
    EXPECT_GE(gaveUpAfter, 9000);
    EXPECT_EQ(service().lastStartFailure(), CallStartFailure::unknown);
    EXPECT_TRUE(logged(QStringLiteral("did not open within 10 s")));
    EXPECT_EQ(sentTypes(), QStringList{"call_end"});
    EXPECT_EQ(service().callState(), CallState::idle);

    // The capture opens once its connections are let through, and is stopped at once.
    slowSound.setHold(0ms);
    EXPECT_TRUE(waitUntil(
        [&] {
            return webrtcDiagnostics()
                       .filter(QStringLiteral("opened after its wait gave up"))
                       .size()
                   == 1;
        },
        30s))
        << webrtcDiagnostics().join('\n').toStdString();
    EXPECT_TRUE(waitUntil([&] { return appRecordings().isEmpty(); }, 10s));
    first.stop();

    // The next call gets a capture of its own.
    sent.clear();
    TestPeer second(QStringLiteral(KALVORO_WEBRTC_TEST_PEER));
    ASSERT_TRUE(startPeer(second, true));
    ASSERT_TRUE(ringing());
    ASSERT_TRUE(runTask(service().acceptCall(incomingOffer, QStringLiteral("offer")), 20s));
    ASSERT_TRUE(inCall());
    EXPECT_TRUE(heard(second, 440));
    EXPECT_EQ(appRecordings().size(), 1);
    service().endCall();
}

TEST_F(CallEngineResilienceTest, TenCameraSwitchesEveryOtherFailingKeepTheVideoFlowing)
{
    TestCameras::usePatterns();
    ASSERT_TRUE(startPulse());
    ASSERT_TRUE(startPeer(true, true));
    ASSERT_TRUE(ringing());
    ASSERT_TRUE(runTask(service().acceptCall(incomingOffer, QStringLiteral("offer")), 20s));
    ASSERT_TRUE(inCall());
    ASSERT_TRUE(waitUntil([&] { return peerVideoFrames() > 10; }, 15s));

    // The call starts on the first pattern; every odd switch finds its target unlinkable.
    int current = 1;
    for (int i = 1; i <= 10; ++i) {
        const bool failing = i % 2 == 1;
        const int target = current == 1 ? 2 : 1;
        TestCameras::usePatterns(failing ? target : 0);
        runTask(service().switchCamera(), 20s);
        if (!failing)
            current = target;
        const int frames = peerVideoFrames();
        EXPECT_TRUE(waitUntil([&] { return peerVideoFrames() > frames + 5; }, 10s))
            << "switch " << i;
    }
    const QString failed = QStringLiteral("VoiceCallService: switchCamera failed: ");
    EXPECT_EQ(loggedCount(failed), 5);
    EXPECT_EQ(loggedCount(failed
                          + QStringLiteral("the camera \"Test pattern 2\" cannot be "
                                           "linked")),
              3);
    EXPECT_EQ(loggedCount(failed
                          + QStringLiteral("the camera \"Test pattern 1\" cannot be "
                                           "linked")),
              2);
    EXPECT_EQ(loggedCount(QStringLiteral("VoiceCallService: 🔄 Camera switched")), 5);
    EXPECT_EQ(service().callState(), CallState::inCall);
    const auto video = peer.last(QStringLiteral("video"));
    ASSERT_TRUE(video);
    EXPECT_EQ(video->value(QStringLiteral("width")).toInt(), 640);
    EXPECT_TRUE(peerHears(440));
    service().endCall();
}

TEST_F(CallEngineResilienceTest, APeerThatHoldsKeepsItsCallAndOneThatFallsSilentIsEnded)
{
    ASSERT_TRUE(startPulse());
    ASSERT_TRUE(startPeer());
    constexpr auto deadPath = 12s;
    service().setLimitsForTests(1s, 30s, deadPath);
    ASSERT_TRUE(runTask(service().startCall(kConversation), 20s));
    ASSERT_TRUE(inCall());
    ASSERT_TRUE(peerHears(440));

    // Support holds: no more media from it, its control reports go on. For twice the limit the
    // call stays, while nothing of its sound arrives.
    peer.send({{"type", "mute"}});
    ASSERT_TRUE(waitUntil([&] { return peer.count(QStringLiteral("muted")) == 1; }, 5s));
    spinFor(2s);
    const qlonglong heldAt = lastRtpBytes().value(QStringLiteral("IN audio"));
    EXPECT_GT(heldAt, 0);
    // Once the other side sends nothing, its stream may drop out of the statistics.
    qlonglong mostSince = 0;
    QElapsedTimer held;
    held.start();
    while (held.elapsed() < 2 * std::chrono::milliseconds(deadPath).count()) {
        spinFor(500ms);
        mostSince = std::max(mostSince, lastRtpBytes().value(QStringLiteral("IN audio")));
    }
    EXPECT_EQ(service().callState(), CallState::inCall);
    EXPECT_EQ(sentCount(QStringLiteral("call_end")), 0);
    EXPECT_LE(mostSince, heldAt) << "no media came";

    // Then nothing at all comes: the call ends within the limit (counted on one-second ticks).
    QElapsedTimer clock;
    clock.start();
    peer.send({{"type", "silence"}});
    ASSERT_TRUE(waitUntil([&] { return sentCount(QStringLiteral("call_end")) == 1; }, 30s));
    std::printf("ended %lld ms after the peer fell silent\n", clock.elapsed());
    EXPECT_LT(clock.elapsed(), 12000 + 2000 + 1000);
    EXPECT_EQ(service().callState(), CallState::idle);
    EXPECT_TRUE(logged(QStringLiteral("neither media nor control reports")));
    spinFor(300ms);
    EXPECT_EQ(sentTypes().count(QStringLiteral("call_end")), 1);
}

TEST_F(CallEngineResilienceTest, ToneFailuresStillReachTheLog)
{
    // The tones look for the server where there is none.
    expectToneFailuresLogged([] { qputenv("PULSE_SERVER", "unix:/nonexistent/kalvoro/native"); });
}

TEST_F(CallEngineResilienceTest, ATonesOutputThatFailsAfterItsStartWasAcceptedReachesTheLog)
{
    // The tones reach a sound server that takes the connection but has no output device: the
    // output only fails once the stream is asked for, on the pipeline's own thread, after the
    // start itself was accepted.
    std::optional<PulseAudioServer> mute;
    expectToneFailuresLogged([&] {
        mute.emplace(PulseAudioServer::Source::none);
        ASSERT_TRUE(mute->start()); // points this process's PULSE_SERVER at it
        mute->pactl({QStringLiteral("unload-module"), QStringLiteral("module-null-sink")});
        ASSERT_TRUE(
            mute->pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")})
                .trimmed()
                .isEmpty());
    });
    EXPECT_TRUE(logged(QStringLiteral("ringback error: the sound output did not start: ")));
    EXPECT_TRUE(logged(QStringLiteral("rejected tone error: the sound output did not start: ")));
}
