/*
 * Runs the app's call engine against a local relay and lets a test peer play support by
 * translating between the chat socket's frames and the peer's messages. SetUp() joins the two
 * directions: toPeer() passes on the app's offers, answers and candidates, and fromPeer() turns
 * the peer's into chat frames for the app. An answer can be parked on the way until
 * releaseAnswer(). The peer also reports the sound and video it decodes, and the peerHears() and
 * peerSeesVideo() checks poll its latest report.
 */
#include "integration/calls/support_call_fixture.h"

#include "fake_chat_server.h"
#include "plugins/linux_short_sound_player.h"
#include "plugins/linux_webrtc_engine.h"
#include "plugins/webrtc_plugin_loader.h"
#include "services/calls/voice_call_service.h"
#include "services/core/app_settings.h"
#include "services/core/logger_service.h"
#include "services/platform/platform_registry.h"
#include "support/run_task.h"
#include "support/test_cameras.h"

#include <QCoreApplication>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <utility>

using namespace std::chrono_literals;

namespace {

using Json = nlohmann::ordered_json;

} // namespace

void SupportCallFixture::SetUp()
{
    DashboardCallFixture::SetUp();
    // GStreamer reads this variable when it initialises, so it is set before the loader and the
    // engine are created.
    qputenv("GST_REGISTRY", KALVORO_GST_REGISTRY);
    ASSERT_TRUE(coturn.start()) << coturn.log().toStdString();
    // Set ahead of both the settings reload and the engine, so neither starts out with the
    // environment as it was before.
    qputenv("KALVORO_ICE_LOCAL_ADDRESS", "127.0.0.1");
    AppSettings::reload();
    auto &registry = PlatformRegistry::instance();
    const auto loader = std::make_shared<WebRtcPluginLoader>();
    registry.set<WebRtcEngine>(std::make_shared<LinuxWebRtcEngine>(loader));
    registry.set<ShortSoundPlayer>(std::make_shared<LinuxShortSoundPlayer>(loader));
    backend.serveTurnCredentials({coturn.secret(), {coturn.turnUrl()}, 86400});
    // The peer is the context object of both connections, so they end with it.
    QObject::connect(&backend.chat(), &FakeChatServer::frameReceived, &peer,
                     [this](int, const QString &frame) { toPeer(frame); });
    QObject::connect(&peer, &TestPeer::message, &peer,
                     [this](const QJsonObject &message) { fromPeer(message); });
}

void SupportCallFixture::TearDown()
{
    // What the engine logged tells why a call did not go as expected.
    if (HasFailure()) {
        for (const LogEntry &entry : LoggerService::instance().buffer())
            std::fprintf(stderr, "%s\n", entry.toString().toUtf8().constData());
    }
    // The order matters: the window goes first, then the engine with its call, then the peer. The
    // registry entries are removed only after the engine was reset.
    closeWindow();
    VoiceCallService::resetForTests();
    peer.stop();
    // A test that never called startPulse() has no server to ask. For the others, a recording
    // still open after 10 seconds fails the test.
    if (pulse) {
        EXPECT_TRUE(waitUntil([&] { return appRecordings().isEmpty(); }, 10s))
            << appRecordings().join(QStringLiteral("\n")).toStdString();
    }
    DashboardCallFixture::TearDown();
    auto &registry = PlatformRegistry::instance();
    registry.remove<WebRtcEngine>();
    registry.remove<ShortSoundPlayer>();
    qunsetenv("KALVORO_ICE_LOCAL_ADDRESS");
    TestCameras::reset();
}

bool SupportCallFixture::startPulse(PulseAudioServer::Source source)
{
    pulse.emplace(source);
    return pulse->start();
}

// Counts recordings by process id, so those of other clients are left out. Needs startPulse()
// first, as it reads the optional unchecked.
QStringList SupportCallFixture::appRecordings() const
{
    return pulse->sourceOutputsOf(QCoreApplication::applicationPid());
}

void SupportCallFixture::useTestCamera()
{
    TestCameras::usePatterns();
}

bool SupportCallFixture::startPeer(bool offer, bool video)
{
    TestPeer::Options options;
    options.turnUri = coturn.turnUriFor(QStringLiteral("support"));
    options.offer = offer;
    options.video = video;
    return peer.start(options);
}

// Support's signalling, as the chat socket delivers it to the member.
void SupportCallFixture::fromPeer(const QJsonObject &message)
{
    const QString type = message.value(QStringLiteral("type")).toString();
    Json frame = Json::object();
    if (type == QLatin1String("offer")) {
        frame["type"] = "call_offer";
        frame["conversation_id"] = supportConversation;
        frame["caller_id"] = 5;
        frame["caller_name"] = callerName.toStdString();
        frame["sdp"] = message.value(QStringLiteral("sdp")).toString().toStdString();
        frame["sdp_type"] = "offer";
    } else if (type == QLatin1String("answer")) {
        frame["type"] = "call_answer";
        frame["conversation_id"] = supportConversation;
        frame["answerer_name"] = answererName.toStdString();
        frame["sdp"] = message.value(QStringLiteral("sdp")).toString().toStdString();
        frame["sdp_type"] = "answer";
    } else if (type == QLatin1String("candidate")) {
        frame["type"] = "ice_candidate";
        frame["conversation_id"] = supportConversation;
        frame["candidate"] = message.value(QStringLiteral("candidate")).toString().toStdString();
        frame["sdp_mid"] = message.value(QStringLiteral("sdp_mid")).toString().toStdString();
        frame["sdp_mline_index"] = message.value(QStringLiteral("sdp_mline_index")).toInt();
    } else {
        // The peer's sound and video reports end here; they are not signalling and are read
        // through peer.last().
        return;
    }
    const QString text = QString::fromStdString(frame.dump());
    if (type == QLatin1String("answer") && holdAnswer) {
        // Only the answer waits. Candidates are still sent at once and can reach the app before
        // it.
        m_heldAnswer = text;
        return;
    }
    backend.chat().sendToAll(text);
}

// The flag is cleared first, so an answer that arrives later passes straight through. The stored
// text is emptied as it is sent, so a second call sends nothing.
void SupportCallFixture::releaseAnswer()
{
    holdAnswer = false;
    if (!m_heldAnswer.isEmpty())
        backend.chat().sendToAll(std::exchange(m_heldAnswer, QString()));
}

// The app's call frames, as the peer reads them.
void SupportCallFixture::toPeer(const QString &text)
{
    // With exceptions off, unreadable text gives a discarded value, which is no object and is
    // dropped below.
    const Json frame = Json::parse(text.toStdString(), nullptr, false);
    if (!frame.is_object())
        return;
    const std::string type = frame.value("type", "");
    if (type == "call_offer" || type == "call_answer") {
        peer.send({{"type", type == "call_offer" ? "offer" : "answer"},
                   {"sdp", QString::fromStdString(frame.value("sdp", ""))}});
    } else if (type == "ice_candidate") {
        peer.send({{"type", "candidate"},
                   {"candidate", QString::fromStdString(frame.value("candidate", ""))},
                   {"sdp_mid", QString::fromStdString(frame.value("sdp_mid", ""))},
                   {"sdp_mline_index", frame.value("sdp_mline_index", 0)}});
    }
}

double SupportCallFixture::peerFrequency() const
{
    const auto audio = peer.last(QStringLiteral("audio"));
    // 0 stands for no report yet, which is far enough from 440 to fail peerHears().
    return audio ? audio->value(QStringLiteral("frequency")).toDouble() : 0;
}

bool SupportCallFixture::peerHears(double frequency)
{
    // For 440 this accepts readings above 415 and below 465.
    return waitUntil([&] { return std::abs(peerFrequency() - frequency) < 25; }, 15s);
}

bool SupportCallFixture::peerSeesVideo()
{
    return waitUntil(
        [&] {
            // At least 11 frames are needed, so a few early ones do not pass for running video.
            const auto video = peer.last(QStringLiteral("video"));
            return video && video->value(QStringLiteral("frames")).toInt() > 10
                   && video->value(QStringLiteral("width")).toInt() == 640;
        },
        20s);
}

// Returns as soon as enough frames are there, so it cannot show that no more follow. Callers that
// need exactly one wait a little longer and check the count.
bool SupportCallFixture::waitSent(const QString &type, int count, std::chrono::milliseconds limit)
{
    return waitUntil([&] { return sent(type).size() >= count; }, limit);
}
