/*
 * Puts a live app engine and a test peer on one signalling path and offers the checks the call
 * tests use. Frames the app sends reach the fake chat server, whose signal calls toPeer, which
 * records call frames in `sent` and hands offers, answers and candidates to the bridged peer. The
 * peer's messages return through fromPeer and toApp to the socket whose number SetUp stored in
 * `connection`. SetUp starts the servers before it resets and connects the services. Helpers that
 * read the sound server need startPulse first, and `sent` is only sure to be complete after
 * sentSoFar.
 */
#include "integration/calls/call_media_fixture.h"

#include "fake_chat_server.h"
#include "plugins/linux_short_sound_player.h"
#include "plugins/linux_webrtc_engine.h"
#include "plugins/webrtc_plugin_loader.h"
#include "services/api/api_service.h"
#include "services/chat/chat_service.h"
#include "services/core/app_settings.h"
#include "services/core/logger_service.h"
#include "services/platform/platform_registry.h"
#include "support/run_task.h"
#include "support/test_cameras.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>
#include <cstdio>
#include <mutex>

using namespace std::chrono_literals;

namespace {

// toPeer records just these types, so the join frame from SetUp and the typing frames from
// sentSoFar stay out of `sent`.
const QStringList kCallFrames = {"call_offer", "call_answer", "call_reject", "call_end",
                                 "ice_candidate"};

// The plug-in logs from the GUI thread; the handler keeps its lines and passes every message on.
QtMessageHandler previousHandler = nullptr;
// Guards `diagnostics`, because Qt runs a message handler on whichever thread logs.
std::mutex diagnosticsMutex;
QStringList diagnostics;

void keepWebrtcDiagnostics(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // The category pointer may be null, and the lock ends with this block so that the previous
    // handler runs without it.
    if (context.category && qstrcmp(context.category, "kalvoro.webrtc") == 0) {
        const std::lock_guard lock(diagnosticsMutex);
        diagnostics << text;
    }
    if (previousHandler)
        previousHandler(type, context, text);
}

} // namespace

void CallMediaFixture::SetUp()
{
    {
        // The list is global and outlives each fixture object, so lines from the test before must
        // go.
        const std::lock_guard lock(diagnosticsMutex);
        diagnostics.clear();
    }
    previousHandler = qInstallMessageHandler(keepWebrtcDiagnostics);
    // Everything this process prints is checked for the relay password at the end.
    testing::internal::CaptureStdout();
    // Each capture needs its GetCaptured call in TearDown; googletest allows one capturer per
    // stream at a time.
    testing::internal::CaptureStderr();
    // GStreamer reads this variable when it initialises, so it is set before the plug-in loader
    // exists.
    qputenv("GST_REGISTRY", KALVORO_GST_REGISTRY);
    // A failed assertion here skips the test body, but TearDown still runs and has to cope with
    // members that were not set up yet, such as a null coordinator.
    ASSERT_TRUE(coturn.start()) << coturn.log().toStdString();
    ASSERT_TRUE(backend.start());
    environment.emplace(backend, BackendEnvironment::Trust::System);
    qputenv("KALVORO_ICE_LOCAL_ADDRESS", "127.0.0.1");
    AppSettings::reload();
    // The engine and the sound player share this one loader and keep it alive between them.
    const auto loader = std::make_shared<WebRtcPluginLoader>();
    PlatformRegistry::instance().set<WebRtcEngine>(std::make_shared<LinuxWebRtcEngine>(loader));
    PlatformRegistry::instance().set<ShortSoundPlayer>(
        std::make_shared<LinuxShortSoundPlayer>(loader));
    LoggerService::instance().resetForTests();
    ApiService::resetForTests();
    runTask(ApiService::instance().saveTokens(QStringLiteral("access-token"),
                                              QStringLiteral("refresh-token"), kMember));
    // The backend gets coturn's own secret and address, so the credentials it issues are meant for
    // this very relay. A test may call this again to replace the answer.
    backend.serveTurnCredentials({coturn.secret(), {coturn.turnUrl()}, 86400});
    VoiceCallService::resetForTests();
    ChatService::resetForTests();

    // As the member's session wires it: the coordinator takes the call frames and drives the
    // engine, whose messages go out through the chat socket.
    ChatService &socket = ChatService::instance();
    // Built after the resets, since it works on the fresh service instances; TearDown destroys it
    // before resetting them again.
    coordinator = std::make_unique<CallCoordinator>(socket, service(), socket);
    QObject::connect(&socket, &ChatService::callOfferStream, &context,
                     [this](const CallOfferEvent &offer) { incomingOffer = offer.sdp; });
    QObject::connect(&backend.chat(), &FakeChatServer::frameReceived, &context,
                     [this](int, const QString &frame) { toPeer(frame); });
    ASSERT_TRUE(runTask(ChatService::instance().connect(kMember), 15s));
    ChatService::instance().joinConversation(kConversation);
    // The server must have seen the join before a test relies on the connection. The comparison is
    // on the exact text, so key order and the conversation number 12 count.
    ASSERT_TRUE(waitUntil([&] {
        return backend.chat().allFrames().contains(
            QStringLiteral(R"({"type":"join","conversation_id":12})"));
    }));
    connection = backend.chat().openConnections().value(0);
}

void CallMediaFixture::TearDown()
{
    // The relay passwords the backend handed out went to no console, log line or upload.
    const QString console = QString::fromStdString(testing::internal::GetCapturedStdout())
                            + QString::fromStdString(testing::internal::GetCapturedStderr());
    // The capture swallowed the output, so it is printed again for whoever reads the test log.
    std::fputs(console.toUtf8().constData(), stdout);
    for (const QByteArray &issued : backend.issuedTurnPasswords()) {
        // A password inside a URL is percent-encoded: "a+b/c=" would show up as "a%2Bb%2Fc%3D" and
        // slip past a search for the plain form.
        for (const QString &password :
             {QString::fromLatin1(issued),
              QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(issued)))}) {
            EXPECT_FALSE(console.contains(password)) << "console";
            for (const LogEntry &entry : LoggerService::instance().buffer())
                EXPECT_FALSE(entry.message.contains(password)) << entry.message.toStdString();
            for (const LogEntry &entry : LoggerService::instance().pendingUploads())
                EXPECT_FALSE(entry.message.contains(password)) << entry.message.toStdString();
        }
    }
    // What the engine logged tells why a call did not go as expected.
    if (HasFailure()) {
        // HasFailure also covers the password checks just above, so a leak prints the log as well.
        for (const LogEntry &entry : LoggerService::instance().buffer())
            std::fprintf(stderr, "%s\n", entry.toString().toUtf8().constData());
        std::fprintf(stderr, "coturn:\n%s\n", coturn.log().right(4000).toUtf8().constData());
    }
    // The coordinator was built on both services and therefore goes before they are reset.
    coordinator.reset();
    VoiceCallService::resetForTests();
    ChatService::resetForTests();
    peer.stop();
    // The released devices are gone from the sound server once the worker has stopped the
    // pipeline.
    if (pulse) {
        // Without startPulse there is no server to ask, and appRecordings would dereference an
        // empty optional.
        EXPECT_TRUE(waitUntil([&] { return appRecordings().isEmpty(); }, 10s))
            << appRecordings().join(QStringLiteral("\n")).toStdString();
    }
    PlatformRegistry::instance().remove<WebRtcEngine>();
    PlatformRegistry::instance().remove<ShortSoundPlayer>();
    ApiService::resetForTests();
    // The environment belongs to the process, so the next test would inherit the address.
    qunsetenv("KALVORO_ICE_LOCAL_ADDRESS");
    TestCameras::reset();
    // If this handler stayed installed, the next SetUp would get it back as previousHandler and it
    // would call itself without end.
    qInstallMessageHandler(previousHandler);
}

bool CallMediaFixture::startPulse(PulseAudioServer::Source source)
{
    pulse.emplace(source);
    return pulse->start();
}

QStringList CallMediaFixture::appRecordings() const
{
    return pulse->sourceOutputsOf(QCoreApplication::applicationPid());
}

QStringList CallMediaFixture::appPlaybacks() const
{
    // Cuts pactl's listing into one block per playback and keeps those that carry this process's
    // id. Like appRecordings, it needs a started server.
    const QString listing = pulse->pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")});
    QStringList matching;
    // The closing quote belongs to the marker: without it process 123 would also match 1234.
    const QString marker =
        QStringLiteral("application.process.id = \"%1\"").arg(QCoreApplication::applicationPid());
    for (const QString &block : listing.split(QStringLiteral("Sink Input #"), Qt::SkipEmptyParts)) {
        if (block.contains(marker))
            matching << block.trimmed();
    }
    return matching;
}

bool CallMediaFixture::startPeer(TestPeer &which, bool offer, bool video, const QString &policy)
{
    TestPeer::Options options;
    options.turnUri = coturn.turnUriFor(QStringLiteral("support"));
    options.offer = offer;
    options.video = video;
    options.policy = policy;
    // From here on the app's frames go to this peer instead of the one bridged before.
    bridged = &which;
    // Connected before the start so that no early message is lost. Starting the same peer object
    // again would add a second connection and carry each message twice.
    QObject::connect(&which, &TestPeer::message, &which,
                     [this](const QJsonObject &message) { fromPeer(message); });
    return which.start(options);
}

bool CallMediaFixture::startPeer(bool offer, bool video, const QString &policy)
{
    return startPeer(peer, offer, video, policy);
}

void CallMediaFixture::toPeer(const QString &frameText)
{
    // With exceptions off, text that is not JSON gives a discarded value, which is no object and
    // is dropped by the next check.
    const Json frame = Json::parse(frameText.toStdString(), nullptr, false);
    if (!frame.is_object() || !kCallFrames.contains(FakeChatServer::typeOf(frameText)))
        return;
    // Recorded before the peer is looked at, so the list also fills when no peer is bridged.
    sent.append(frame);
    if (!bridged)
        return;
    const std::string type = frame.value("type", "");
    // The peer knows shorter names: "call_offer" becomes "offer". Rejects and hang-ups are
    // recorded but not passed on.
    if (type == "call_offer" || type == "call_answer") {
        bridged->send({{"type", type == "call_offer" ? "offer" : "answer"},
                       {"sdp", QString::fromStdString(frame.value("sdp", ""))}});
    } else if (type == "ice_candidate") {
        bridged->send({{"type", "candidate"},
                       {"candidate", QString::fromStdString(frame.value("candidate", ""))},
                       {"sdp_mid", QString::fromStdString(frame.value("sdp_mid", ""))},
                       {"sdp_mline_index", frame.value("sdp_mline_index", 0)}});
    }
}

void CallMediaFixture::fromPeer(const QJsonObject &message)
{
    // Other types, such as the peer's "audio" or "stats" reports, match no branch; the helpers
    // below read them from the peer itself.
    const QString type = message.value(QStringLiteral("type")).toString();
    const std::string sdp = message.value(QStringLiteral("sdp")).toString().toStdString();
    if (type == QLatin1String("offer")) {
        toApp({{"type", "call_offer"},
               {"conversation_id", kConversation},
               {"caller_id", 5},
               {"caller_name", "Support"},
               {"sdp", sdp},
               {"sdp_type", "offer"}});
    } else if (type == QLatin1String("answer")) {
        // A held answer waits in heldAnswer until the test passes it to sendAnswer, which lets
        // candidates overtake it.
        if (holdAnswer) {
            heldAnswer = QString::fromStdString(sdp);
            return;
        }
        sendAnswer(QString::fromStdString(sdp));
    } else if (type == QLatin1String("candidate")) {
        // Counts what the peer produced, not what the app has received; the frame still has to
        // cross the socket.
        ++peerCandidates;
        toApp({{"type", "ice_candidate"},
               {"conversation_id", kConversation},
               {"candidate", message.value(QStringLiteral("candidate")).toString().toStdString()},
               {"sdp_mid", message.value(QStringLiteral("sdp_mid")).toString().toStdString()},
               {"sdp_mline_index", message.value(QStringLiteral("sdp_mline_index")).toInt()}});
    }
}

void CallMediaFixture::sendAnswer(const QString &sdp)
{
    toApp({{"type", "call_answer"},
           {"conversation_id", kConversation},
           {"sdp", sdp.toStdString()},
           {"sdp_type", "answer"}});
}

void CallMediaFixture::toApp(const Json &frame)
{
    backend.chat().send(connection, QString::fromStdString(frame.dump()));
}

QList<CallMediaFixture::Json> CallMediaFixture::sentSoFar()
{
    const auto typing = [&] {
        return backend.chat().frameTypes(connection).count(QStringLiteral("typing"));
    };
    // Earlier calls left typing frames of their own, so the count must rise above this value.
    // After five seconds without a new one the test is marked failed and the list is returned as
    // it stands.
    const qsizetype before = typing();
    ChatService::instance().sendTyping(kConversation);
    EXPECT_TRUE(waitUntil([&] { return typing() > before; }, 5s)) << "the socket is gone";
    return sent;
}

QStringList CallMediaFixture::sentTypes()
{
    QStringList types;
    for (const Json &message : sentSoFar())
        types << text(message["type"]);
    return types;
}

bool CallMediaFixture::inCall(std::chrono::milliseconds limit)
{
    return waitUntil([] { return service().callState() == CallState::inCall; }, limit);
}

bool CallMediaFixture::logged(const QString &part, const QString &tag) const
{
    return loggedCount(part, tag) > 0;
}

int CallMediaFixture::loggedCount(const QString &part, const QString &tag) const
{
    int count = 0;
    for (const LogEntry &entry : LoggerService::instance().buffer()) {
        if (entry.tag == tag && entry.message.contains(part))
            ++count;
    }
    return count;
}

// Walks the log from the newest entry back and collects one run of RTP lines: "[OUT-RTP]
// kind=audio bytesSent=5120" becomes "OUT audio" with 5120. Empty when no such line was logged.
QMap<QString, qlonglong> CallMediaFixture::lastRtpBytes()
{
    static const QRegularExpression rtp(
        QStringLiteral(R"(^\[(IN|OUT)-RTP\] kind=(\w+) bytes(?:Recv|Sent)=(\d+))"));
    QMap<QString, qlonglong> bytes;
    const QList<LogEntry> entries = LoggerService::instance().buffer();
    bool inBatch = false;
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        if (it->tag != QLatin1String("ICESTAT"))
            continue;
        const QRegularExpressionMatch match = rtp.match(it->message);
        if (!match.hasMatch()) {
            // Inside the run, the first statistics line of another sort ends it, so older reads do
            // not mix in. Before the run such lines are skipped.
            if (inBatch)
                break;
            continue;
        }
        inBatch = true;
        const QString key = match.captured(1) + QLatin1Char(' ') + match.captured(2);
        // The single entry replaces the whole result, so a caller waiting for four keys sees a
        // size of 1 and the name of the repeated one.
        if (bytes.contains(key))
            return {{QStringLiteral("twice: ") + key, 0}};
        bytes.insert(key, match.captured(3).toLongLong());
    }
    return bytes;
}

QStringList CallMediaFixture::webrtcDiagnostics()
{
    const std::lock_guard lock(diagnosticsMutex);
    return diagnostics;
}

double CallMediaFixture::peerFrequency() const
{
    const auto audio = peer.last(QStringLiteral("audio"));
    // Zero stands for no sound report yet and lies far outside the tolerance around the tones the
    // tests listen for.
    return audio ? audio->value(QStringLiteral("frequency")).toDouble() : 0;
}

bool CallMediaFixture::peerHears(double frequency)
{
    // For 440 Hz, readings between 415 and 465 pass.
    return waitUntil([&] { return std::abs(peerFrequency() - frequency) < 25; }, 15s);
}

bool CallMediaFixture::outputCarries(double frequency)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QByteArray played =
            pulse->record(QString::fromLatin1(PulseAudioServer::outputMonitor), 1000);
        const double found = PulseAudioServer::dominantFrequency(played, 8000);
        const double loudness = PulseAudioServer::rms(played);
        // Pitch and loudness must both fit, so a faint trace at the right frequency is not taken
        // for playback. For 880 Hz the reading must lie between 865 and 895.
        if (std::abs(found - frequency) < 15 && loudness > 200)
            return true;
        std::fprintf(stderr, "output: %.0f Hz at %.0f\n", found, loudness);
    }
    return false;
}

std::optional<QJsonObject> CallMediaFixture::peerStats()
{
    // Counted before the request goes out, so an older report cannot pass for the reply; no reply
    // within five seconds gives an empty result.
    const int before = peer.count(QStringLiteral("stats"));
    peer.send({{"type", "stats"}});
    if (!waitUntil([&] { return peer.count(QStringLiteral("stats")) > before; }, 5s))
        return std::nullopt;
    return peer.last(QStringLiteral("stats"));
}
