// Incoming calls end to end: the signed-in dashboard on the fake backend's chat socket, the
// Linux call engine relay-only through a real coturn, sound from a private PulseAudio server,
// and a bare webrtcbin peer as support, whose signalling travels over the chat socket.
#include "fake_backend.h"
#include "fake_chat_server.h"
#include "plugins/linux_short_sound_player.h"
#include "plugins/linux_webrtc_engine.h"
#include "plugins/webrtc_plugin_loader.h"
#include "screens/calls/native_call_screen.h"
#include "screens/dashboard/mitglied_dashboard.h"
#include "screens/onboarding/welcome_screen.h"
#include "services/calls/voice_call_service.h"
#include "services/chat/chat_service.h"
#include "services/core/app_settings.h"
#include "services/core/logger_service.h"
#include "services/platform/platform_registry.h"
#include "support/coturn_server.h"
#include "support/fake_app_version.h"
#include "support/fake_desktop_notifications.h"
#include "support/member_session_fixture.h"
#include "support/navigator_window.h"
#include "support/pulse_audio_server.h"
#include "support/run_task.h"
#include "support/scoped_catalogue.h"
#include "support/test_peer.h"
#include "widgets/calls/call_round_button.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/pill.h"
#include "widgets/kit/snackbar.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace dashboard_call_test {

using Json = nlohmann::ordered_json;
constexpr qint64 kConversation = 77;

} // namespace dashboard_call_test

using namespace dashboard_call_test;

class DashboardCallTest : public MemberSessionFixture
{
protected:
    void SetUp() override
    {
        MemberSessionFixture::SetUp();
        qputenv("GST_REGISTRY", KALVORO_GST_REGISTRY);
        ASSERT_TRUE(coturn.start()) << coturn.log().toStdString();
        qputenv("KALVORO_ICE_LOCAL_ADDRESS", "127.0.0.1");
        AppSettings::reload();
        auto &registry = PlatformRegistry::instance();
        const auto loader = std::make_shared<WebRtcPluginLoader>();
        registry.set<WebRtcEngine>(std::make_shared<LinuxWebRtcEngine>(loader));
        registry.set<ShortSoundPlayer>(std::make_shared<LinuxShortSoundPlayer>(loader));
        registry.set<DesktopNotifications>(notifier);
        registry.set<AppVersion>(std::make_shared<FakeAppVersion>());
        const auto ok = FakeResponse::json(R"({"success":true})");
        backend.setRoute("POST", QStringLiteral("/api/auth/get_profile.php"),
                         FakeResponse::json(R"({"success":true,"beitrag_bezahlt":true})"));
        backend.setRoute("POST", QStringLiteral("/api/chat/start.php"),
                         FakeResponse::json(R"({"success":true,"conversation_id":77})"));
        backend.setRoute("GET", QStringLiteral("/api/termine/my_termine.php"),
                         FakeResponse::json(R"({"success":true,"termine":[],"pending_count":0})"));
        backend.setRoute("POST", QStringLiteral("/api/auth/heartbeat.php"), ok);
        backend.setRoute("POST", QStringLiteral("/api/tickets/poll_notifications_member.php"),
                         FakeResponse::json(R"({"success":true,"count":0})"));
        backend.setRoute("GET", QStringLiteral("/api/auth/ntfy_token.php"),
                         FakeResponse::json(R"({"success":false})"));
        backend.setRoute("POST", QStringLiteral("/api/device/validate.php"), ok);
        backend.setRoute("POST", QStringLiteral("/api/tickets/list.php"),
                         FakeResponse::json(R"({"success":true,"tickets":[]})"));
        backend.serveTurnCredentials({coturn.secret(), {coturn.turnUrl()}, 86400});
        backend.chat().setAuthReply(FakeChatServer::AuthReply::Success);
        QObject::connect(&backend.chat(), &FakeChatServer::frameReceived, &peer,
                         [this](int, const QString &frame) { toPeer(frame); });
        MitgliedDashboard::hooks().updateCheck = [](QWidget *) -> QCoro::Task<> { co_return; };
        WelcomeScreen::startHooks().diagnosticConsent = [](QWidget *) -> QCoro::Task<> {
            co_return;
        };
        WelcomeScreen::startHooks().diagnosticScreen = [](const QString &) {};
    }

    void TearDown() override
    {
        if (HasFailure()) {
            for (const LogEntry &entry : LoggerService::instance().buffer())
                std::fprintf(stderr, "%s\n", entry.toString().toUtf8().constData());
        }
        window.reset();
        spinFor(50ms);
        VoiceCallService::resetForTests();
        peer.stop();
        if (pulse) {
            EXPECT_TRUE(waitUntil([&] { return appRecordings().isEmpty(); }, 10s))
                << appRecordings().join(QStringLiteral("\n")).toStdString();
        }
        MitgliedDashboard::resetHooks();
        WelcomeScreen::resetStartHooks();
        ChatService::instance().disconnect();
        MemberSessionFixture::TearDown();
        auto &registry = PlatformRegistry::instance();
        registry.remove<WebRtcEngine>();
        registry.remove<ShortSoundPlayer>();
        registry.remove<DesktopNotifications>();
        registry.remove<AppVersion>();
        qunsetenv("KALVORO_ICE_LOCAL_ADDRESS");
        AppSettings::reload();
    }

    bool startPulse(PulseAudioServer::Source source = PulseAudioServer::Source::sine440)
    {
        pulse.emplace(source);
        return pulse->start();
    }
    QStringList appRecordings() const
    {
        return pulse->sourceOutputsOf(QCoreApplication::applicationPid());
    }

    // The dashboard, joined to the member's support conversation.
    bool open()
    {
        window = std::make_unique<QWidget>();
        dashboard =
            new MitgliedDashboard(QStringLiteral("Erika Muster"), memberNumber,
                                  QStringLiteral("erika@example.org"), QStringLiteral("active"));
        navigator = showNavigator(*window, QSize(420, 800), dashboard);
        const bool joined = waitUntil([&] {
            return backend.chat().allFrames().contains(
                QStringLiteral(R"({"type":"join","conversation_id":77})"));
        });
        connection = backend.chat().openConnections().value(0);
        return joined;
    }

    // Support calls: the peer's offer and candidates reach the app as chat frames.
    bool call()
    {
        TestPeer::Options options;
        options.turnUri = coturn.turnUriFor(QStringLiteral("support"));
        options.offer = true;
        QObject::connect(&peer, &TestPeer::message, &peer,
                         [this](const QJsonObject &message) { fromPeer(message); });
        return peer.start(options)
               && waitUntil([&] { return dashboard->ringingPage() != nullptr; }, 10s);
    }
    void fromPeer(const QJsonObject &message)
    {
        const QString type = message.value(QStringLiteral("type")).toString();
        Json frame = Json::object();
        if (type == QLatin1String("offer")) {
            frame["type"] = "call_offer";
            frame["conversation_id"] = kConversation;
            frame["caller_id"] = 5;
            frame["caller_name"] = "Mara";
            frame["sdp"] = message.value(QStringLiteral("sdp")).toString().toStdString();
            frame["sdp_type"] = "offer";
        } else if (type == QLatin1String("candidate")) {
            frame["type"] = "ice_candidate";
            frame["conversation_id"] = kConversation;
            frame["candidate"] =
                message.value(QStringLiteral("candidate")).toString().toStdString();
            frame["sdp_mid"] = message.value(QStringLiteral("sdp_mid")).toString().toStdString();
            frame["sdp_mline_index"] = message.value(QStringLiteral("sdp_mline_index")).toInt();
        } else {
            return;
        }
        backend.chat().send(connection, QString::fromStdString(frame.dump()));
    }
    // The app's answer and candidates, as the peer reads them.
    void toPeer(const QString &text)
    {
        const Json frame = Json::parse(text.toStdString(), nullptr, false);
        if (!frame.is_object())
            return;
        const std::string type = frame.value("type", "");
        if (type == "call_answer") {
            peer.send(
                {{"type", "answer"}, {"sdp", QString::fromStdString(frame.value("sdp", ""))}});
        } else if (type == "ice_candidate") {
            peer.send({{"type", "candidate"},
                       {"candidate", QString::fromStdString(frame.value("candidate", ""))},
                       {"sdp_mid", QString::fromStdString(frame.value("sdp_mid", ""))},
                       {"sdp_mline_index", frame.value("sdp_mline_index", 0)}});
        }
    }

    QStringList sent(const QString &type) const
    {
        QStringList found;
        for (const QString &frame : backend.chat().allFrames()) {
            if (FakeChatServer::typeOf(frame) == type)
                found << frame;
        }
        return found;
    }
    double peerFrequency() const
    {
        const auto audio = peer.last(QStringLiteral("audio"));
        return audio ? audio->value(QStringLiteral("frequency")).toDouble() : 0;
    }
    bool peerHears(double frequency)
    {
        return waitUntil([&] { return std::abs(peerFrequency() - frequency) < 25; }, 15s);
    }
    // Accepts the ringing page and waits until media flows.
    bool acceptAndConnect()
    {
        dashboard->ringingPage()->acceptButton()->click();
        return waitUntil([&] { return dashboard->activeCallPage() != nullptr; }, 20s)
               && waitUntil(
                   [] { return VoiceCallService::instance().callState() == CallState::inCall; },
                   20s);
    }

    ScopedCatalogue catalogue;
    CoturnServer coturn;
    std::optional<PulseAudioServer> pulse;
    std::shared_ptr<FakeDesktopNotifications> notifier =
        std::make_shared<FakeDesktopNotifications>();
    TestPeer peer{QStringLiteral(KALVORO_WEBRTC_TEST_PEER)};
    std::unique_ptr<QWidget> window;
    QPointer<MitgliedDashboard> dashboard;
    Navigator *navigator = nullptr;
    int connection = 0;
};

TEST_F(DashboardCallTest, AnAcceptedCallCarriesSoundAndEndsWithThePeer)
{
    ASSERT_TRUE(startPulse());
    ASSERT_TRUE(open());
    ASSERT_TRUE(call());
    NativeCallScreen *ringing = dashboard->ringingPage();
    EXPECT_EQ(navigator->top(), ringing);
    EXPECT_EQ(ringing->callerLabel()->text(), QStringLiteral("Mara"));
    EXPECT_EQ(ringing->countdownPill()->text(), QStringLiteral("Auto-ablehnen in 60 Sekunden"));
    ASSERT_TRUE(waitUntil([&] { return notifier->posted.size() == 1; }));
    EXPECT_EQ(notifier->posted.first().title, QStringLiteral("Eingehender Anruf"));

    // The pill's words as the connection comes up.
    QStringList pills;
    QObject::connect(
        &VoiceCallService::instance(), &VoiceCallService::iceConnectionStateChanged, &peer,
        [&] {
            if (NativeCallScreen *page = dashboard->activeCallPage())
                pills << page->qualityPill()->text();
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(acceptAndConnect());
    EXPECT_EQ(sent(QStringLiteral("call_answer")).size(), 1);
    EXPECT_TRUE(sent(QStringLiteral("call_reject")).isEmpty());
    EXPECT_TRUE(peerHears(440)) << peerFrequency();
    ASSERT_TRUE(waitUntil([&] { return !pills.isEmpty() && pills.last() == "Gut"; }, 10s))
        << pills.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(pills.contains(QStringLiteral("Schwach"))) << pills.join(',').toStdString();
    NativeCallScreen *active = dashboard->activeCallPage();
    ASSERT_TRUE(waitUntil([&] { return active->durationLabel()->text() == "00:01"; }, 5s));

    // A second caller meanwhile is told "busy" at once; no page, no notice, the call goes on.
    QElapsedTimer clock;
    clock.start();
    backend.chat().send(
        connection, QStringLiteral(R"({"type":"call_offer","conversation_id":42,"caller_id":6,)"
                                   R"("caller_name":"Jon","sdp":"v=0\r\n","sdp_type":"offer"})"));
    ASSERT_TRUE(waitUntil([&] { return !sent(QStringLiteral("call_reject")).isEmpty(); }, 5s));
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(sent(QStringLiteral("call_reject")).first(),
              QStringLiteral(R"({"type":"call_reject","conversation_id":42,"reason":"busy"})"));
    EXPECT_EQ(navigator->top(), active);
    EXPECT_EQ(notifier->posted.size(), 1);
    const int heard = peer.count(QStringLiteral("audio"));
    EXPECT_TRUE(waitUntil([&] { return peer.count(QStringLiteral("audio")) > heard + 1; }, 5s));
    EXPECT_TRUE(peerHears(440));

    // Support hangs up: the page goes within a second and the microphone is released.
    clock.restart();
    backend.chat().send(connection,
                        QStringLiteral(R"({"type":"call_ended","conversation_id":77})"));
    ASSERT_TRUE(waitUntil([&] { return dashboard->activeCallPage() == nullptr; }, 5s));
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(navigator->top(), dashboard.data());
    EXPECT_EQ(VoiceCallService::instance().callState(), CallState::idle);
    EXPECT_TRUE(sent(QStringLiteral("call_end")).isEmpty());
    EXPECT_TRUE(waitUntil([&] { return appRecordings().isEmpty(); }, 10s));
}

TEST_F(DashboardCallTest, SigningOutEndsTheCallBeforeTheSocketCloses)
{
    ASSERT_TRUE(startPulse());
    ASSERT_TRUE(open());
    ASSERT_TRUE(call());
    ASSERT_TRUE(acceptAndConnect());
    EXPECT_FALSE(appRecordings().isEmpty());
    dashboard->logout();
    ASSERT_TRUE(waitUntil([&] { return backend.chat().openConnectionCount() == 0; }, 10s));
    const QStringList types = backend.chat().frameTypes(connection);
    EXPECT_EQ(types.count(QStringLiteral("call_end")), 1);
    EXPECT_EQ(types.last(), QStringLiteral("call_end"));
    EXPECT_TRUE(waitUntil([&] { return appRecordings().isEmpty(); }, 10s))
        << appRecordings().join(QStringLiteral("\n")).toStdString();
}

TEST_F(DashboardCallTest, AcceptingWithoutAMicrophoneClosesThePageWithItsNotice)
{
    ASSERT_TRUE(startPulse(PulseAudioServer::Source::none));
    ASSERT_TRUE(open());
    ASSERT_TRUE(call());
    dashboard->ringingPage()->acceptButton()->click();
    ASSERT_TRUE(waitUntil([&] { return dashboard->ringingPage() == nullptr; }, 10s));
    EXPECT_TRUE(navigator->snackbar()->text().startsWith(QStringLiteral("Kein Mikrofon gefunden.")))
        << navigator->snackbar()->text().toStdString();
    ASSERT_TRUE(waitUntil([&] { return sent(QStringLiteral("call_end")).size() == 1; }));
    EXPECT_TRUE(sent(QStringLiteral("call_reject")).isEmpty());
    EXPECT_EQ(navigator->top(), dashboard.data());
}
