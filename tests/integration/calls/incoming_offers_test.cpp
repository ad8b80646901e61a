// Which offers ring, end to end: the signed-in member whose start.php failed at sign-in, the
// Linux call engine relay-only through a real coturn with sound from a private PulseAudio
// server, a webrtcbin peer as support, and the Linux notification facility talking to a
// notification server on the test's private bus.
#include "fake_chat_server.h"
#include "integration/calls/support_call_fixture.h"
#include "integration/notification_recorder.h"
#include "plugins/linux_desktop_notifications.h"
#include "screens/calls/native_call_screen.h"
#include "screens/dashboard/mitglied_dashboard.h"
#include "services/calls/voice_call_service.h"
#include "services/chat/chat_service.h"
#include "services/platform/platform_registry.h"
#include "services/session/signed_in_session.h"
#include "support/run_task.h"
#include "widgets/calls/call_round_button.h"
#include "widgets/kit/navigator.h"

#include <QElapsedTimer>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace incoming_offers_test {

QString offerFrame(qint64 conversation, const QString &caller)
{
    return QStringLiteral(
               R"({"type":"call_offer","conversation_id":%1,"caller_id":6,)"
               R"("caller_name":"%2","sdp":"v=0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\n",)"
               R"("sdp_type":"offer"})")
        .arg(conversation)
        .arg(caller);
}

} // namespace incoming_offers_test

using namespace incoming_offers_test;

class IncomingOffersTest : public SupportCallFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(notifications.start());
        SupportCallFixture::SetUp();
        PlatformRegistry::instance().set<DesktopNotifications>(
            std::make_shared<LinuxDesktopNotifications>());
        // The member's support conversation stays unknown: start.php fails at sign-in.
        backend.setRoute("POST", QStringLiteral("/api/chat/start.php"),
                         FakeResponse::json(R"({"success":false,"message":"kaputt"})", 500));
    }

    void TearDown() override
    {
        SupportCallFixture::TearDown();
        PlatformRegistry::instance().remove<DesktopNotifications>();
    }

    // The dashboard on a connected socket (there is no support conversation to join).
    bool open()
    {
        openDashboard(QSize(420, 800), 1s);
        if (!waitUntil([] { return ChatService::instance().isConnected(); }, 10s))
            return false;
        connection = backend.chat().openConnections().value(0);
        return waitUntil(
            [&] { return backend.requestsTo(QStringLiteral("/api/chat/start.php")).size() == 1; },
            10s);
    }

    int callNotices() const
    {
        int found = 0;
        for (const NotificationRecorder::Call &call : notifications.calls)
            found += call.summary == QStringLiteral("Eingehender Anruf") ? 1 : 0;
        return found;
    }

    // Refuses what rings, and waits until the engine is idle again.
    bool refuse()
    {
        NativeCallScreen *ringing = dashboard->ringingPage();
        if (!ringing)
            return false;
        ringing->rejectButton()->click();
        return waitUntil([] { return VoiceCallService::instance().callState() == CallState::idle; },
                         5s);
    }

    NotificationRecorder notifications;
};

TEST_F(IncomingOffersTest, EveryOfferReachesTheEngineWithOneNoticeAndOnlyIdleOnesRing)
{
    ASSERT_TRUE(startPulse());
    ASSERT_TRUE(open());
    spinFor(200ms);
    EXPECT_FALSE(session()->supportConversationId());

    // An offer for the member's conversation rings though the session never learned it.
    backend.chat().send(connection, offerFrame(supportConversation, QStringLiteral("Mara")));
    ASSERT_TRUE(waitUntil([&] { return dashboard->ringingPage() != nullptr; }, 5s));
    EXPECT_EQ(dashboard->ringingPage()->callerLabel()->text(), QStringLiteral("Mara"));
    ASSERT_TRUE(waitUntil([&] { return callNotices() == 1; }, 5s));
    ASSERT_TRUE(refuse());

    // So does an offer for any other conversation while idle.
    backend.chat().send(connection, offerFrame(99, QStringLiteral("Jon")));
    ASSERT_TRUE(waitUntil([&] { return dashboard->ringingPage() != nullptr; }, 5s));
    EXPECT_EQ(VoiceCallService::instance().conversationId(), 99);
    ASSERT_TRUE(waitUntil([&] { return callNotices() == 2; }, 5s));
    ASSERT_TRUE(refuse());
    EXPECT_TRUE(waitUntil([&] { return sent(QStringLiteral("call_reject")).size() == 2; }, 5s));

    // During a call another offer is answered "busy" within a second, with no page.
    ASSERT_TRUE(startPeer(true));
    ASSERT_TRUE(waitUntil([&] { return dashboard->ringingPage() != nullptr; }, 10s));
    ASSERT_TRUE(waitUntil([&] { return callNotices() == 3; }, 5s));
    dashboard->ringingPage()->acceptButton()->click();
    ASSERT_TRUE(waitUntil(
        [] { return VoiceCallService::instance().callState() == CallState::inCall; }, 20s));
    ASSERT_TRUE(peerHears(440)) << peerFrequency();
    QWidget *active = navigator->top();
    QElapsedTimer clock;
    clock.start();
    backend.chat().send(connection, offerFrame(42, QStringLiteral("Ola")));
    ASSERT_TRUE(waitUntil([&] { return sent(QStringLiteral("call_reject")).size() == 3; }, 5s));
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(sent(QStringLiteral("call_reject")).last(),
              QStringLiteral(R"({"type":"call_reject","conversation_id":42,"reason":"busy"})"));
    EXPECT_EQ(navigator->top(), active);
    EXPECT_EQ(dashboard->ringingPage(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return callNotices() == 4; }, 5s));
    spinFor(300ms);
    // Exactly one notice for each of the four offers.
    EXPECT_EQ(callNotices(), 4);
    EXPECT_EQ(notifications.calls.last().body, QStringLiteral("Ola ruft an..."));
    EXPECT_EQ(VoiceCallService::instance().callState(), CallState::inCall);
}
