#include "integration/notification_recorder.h"
#include "plugins/linux_desktop_notifications.h"
#include "services/platform/platform_registry.h"
#include "services/session/notification_service.h"
#include "support/run_task.h"

#include <QDBusConnection>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace linux_desktop_notifications_test {

using Notice = DesktopNotifications::Notice;
using Presentation = DesktopNotifications::Presentation;

const DesktopNotifications::Settings kSettings{"KALVORO e.V - Mitgliederportal", "Open"};

Notice makeNotice(int id, QString title, QString body, QString payload = {},
                  Presentation presentation = Presentation::Default)
{
    Notice notice;
    notice.id = id;
    notice.title = std::move(title);
    notice.body = std::move(body);
    notice.payload = std::move(payload);
    notice.presentation = presentation;
    return notice;
}

class LinuxDesktopNotificationsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()); }

    void startServer(QStringList capabilities = {"body", "body-markup", "actions"})
    {
        server = std::make_unique<NotificationRecorder>(std::move(capabilities));
        ASSERT_TRUE(server->start());
    }

    void startFacility()
    {
        facility = std::make_unique<LinuxDesktopNotifications>();
        runTask(
            facility->initialize(kSettings, [this](const QString &payload) { taps << payload; }));
    }

    void post(Notice notice) { runTask(facility->show(std::move(notice)), 5s); }

    std::unique_ptr<NotificationRecorder> server;
    std::unique_ptr<LinuxDesktopNotifications> facility;
    QStringList taps;
};

TEST_F(LinuxDesktopNotificationsTest, SendsAppNameActionsAndUrgencyByPresentation)
{
    startServer();
    startFacility();
    struct Case
    {
        Presentation presentation;
        uchar urgency;
    };
    const Case cases[] = {{Presentation::Default, 1},
                          {Presentation::Urgent, 2},
                          {Presentation::Call, 2},
                          {Presentation::Ticket, 1}};
    int id = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.presentation));
        post(makeNotice(++id, "Titel", "Text", "p", c.presentation));
        const auto &call = server->calls.last();
        EXPECT_EQ(call.appName, "KALVORO e.V - Mitgliederportal");
        EXPECT_EQ(call.replacesId, 0u);
        EXPECT_EQ(call.appIcon, "");
        EXPECT_EQ(call.summary, "Titel");
        EXPECT_EQ(call.body, "Text");
        EXPECT_EQ(call.actions, (QStringList{"default", "Open"}));
        EXPECT_EQ(call.expireTimeout, -1);
        const QVariant urgency = call.hints.value("urgency");
        EXPECT_EQ(urgency.metaType(), QMetaType::fromType<uchar>()); // a D-Bus byte
        EXPECT_EQ(urgency.value<uchar>(), c.urgency);
    }
}

TEST_F(LinuxDesktopNotificationsTest, ANoticeReplacesOnlyTheOneWithItsOwnId)
{
    startServer();
    // The server's own ids start where ours do; a program's notice 2 must never be replaced
    // by our notice 2.
    const uint foreign = server->showForeign("another program's notice");
    ASSERT_EQ(foreign, 1u);
    server->showForeign("and one more");
    startFacility();

    post(makeNotice(2, "Anruf", "Anna"));
    post(makeNotice(105, "Chat", "erste"));
    post(makeNotice(105, "Chat", "zweite"));
    post(makeNotice(2, "Anruf", "Bert"));

    ASSERT_EQ(server->calls.size(), 4);
    EXPECT_EQ(server->calls[0].replacesId, 0u);
    EXPECT_EQ(server->calls[1].replacesId, 0u);
    EXPECT_EQ(server->calls[2].replacesId, server->calls[1].returnedId);
    EXPECT_EQ(server->calls[3].replacesId, server->calls[0].returnedId);
    EXPECT_EQ(server->onScreen.size(), 4); // two foreign, one call, one chat
    EXPECT_EQ(server->onScreen.value(server->calls[2].returnedId).body, "zweite");
    EXPECT_EQ(server->onScreen.value(foreign).summary, "another program's notice");
}

TEST_F(LinuxDesktopNotificationsTest, NoticesOfOneIdSentTogetherStillReplaceEachOther)
{
    startServer();
    startFacility();
    // Raised back to back without waiting, as a burst of chat frames does.
    auto first = facility->show(makeNotice(105, "Chat", "eins"));
    auto second = facility->show(makeNotice(105, "Chat", "zwei"));
    auto third = facility->show(makeNotice(105, "Chat", "drei"));
    ASSERT_TRUE(waitUntil([&] { return server->calls.size() == 3; }, 5s));
    spinFor(50ms);
    EXPECT_EQ(server->onScreen.size(), 1);
    EXPECT_EQ(server->onScreen.first().body, "drei");
    EXPECT_EQ(server->calls[1].replacesId, server->calls[0].returnedId);
    EXPECT_EQ(server->calls[2].replacesId, server->calls[0].returnedId);
}

TEST_F(LinuxDesktopNotificationsTest, EscapesTextsForServersThatReadMarkup)
{
    const QString title = "Max <b>& Co</b>";
    const QString body = "<a href=\"https://evil.example\">hier</a> & 'mehr'";
    struct Case
    {
        QStringList capabilities;
        QString summary;
        QString body;
    };
    const Case cases[] = {
        {{"body", "body-markup"},
         "Max &lt;b&gt;&amp; Co&lt;/b&gt;",
         "&lt;a href=&quot;https://evil.example&quot;&gt;hier&lt;/a&gt; &amp; 'mehr'"},
        {{"body"}, title, body},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.capabilities.join(',').toStdString());
        startServer(c.capabilities);
        startFacility(); // asks for the capabilities; the notice waits for the answer
        post(makeNotice(1, title, body));
        ASSERT_EQ(server->calls.size(), 1);
        EXPECT_EQ(server->calls[0].summary, c.summary);
        EXPECT_EQ(server->calls[0].body, c.body);
        facility.reset();
        server.reset();
    }
}

TEST_F(LinuxDesktopNotificationsTest, AClickHandsOverThePayloadAndAClosedNoticeIsNotReplaced)
{
    startServer();
    startFacility();
    post(makeNotice(1345, "Ticket", "Antwort", "ticket_12345"));
    post(makeNotice(0, "Frei", "Text"));
    const uint ticket = server->calls[0].returnedId;

    server->click(ticket);
    server->click(ticket + 100); // not ours
    ASSERT_TRUE(waitUntil([&] { return !taps.isEmpty(); }, 5s));
    spinFor(50ms);
    EXPECT_EQ(taps, QStringList{"ticket_12345"});

    server->dismiss(ticket);
    spinFor(100ms);
    post(makeNotice(1345, "Ticket", "neu"));
    EXPECT_EQ(server->calls.last().replacesId, 0u);
}

TEST_F(LinuxDesktopNotificationsTest, WithoutAServerStartUpDoesNotWaitAndNoticesFail)
{
    facility = std::make_unique<LinuxDesktopNotifications>();
    auto setUp = facility->initialize(kSettings, {});
    EXPECT_TRUE(setUp.isReady()); // finished without the event loop running once

    QElapsedTimer clock;
    clock.start();
    EXPECT_ANY_THROW(runTask(facility->show(makeNotice(1, "a", "b")), 5s));
}

TEST_F(LinuxDesktopNotificationsTest, ASlowServerDoesNotHoldUpStartUp)
{
    startServer();
    server->holdCapabilities = true;
    facility = std::make_unique<LinuxDesktopNotifications>();
    auto setUp = facility->initialize(kSettings, {});
    EXPECT_TRUE(setUp.isReady());
    ASSERT_TRUE(waitUntil([&] { return server->capabilityRequests == 1; }, 5s));
    EXPECT_FALSE(facility->capabilities().has_value());
}

// The notification service over the real facility, as the chat socket, the dashboard and the
// call engine use it.
class NotificationServiceOverDBusTest : public LinuxDesktopNotificationsTest
{
protected:
    void SetUp() override
    {
        LinuxDesktopNotificationsTest::SetUp();
        startServer();
        PlatformRegistry::instance().set<DesktopNotifications>(
            std::make_shared<LinuxDesktopNotifications>());
        NotificationService::resetForTests();
    }
    void TearDown() override
    {
        PlatformRegistry::instance().remove<DesktopNotifications>();
        NotificationService::resetForTests();
    }
};

TEST_F(NotificationServiceOverDBusTest, EachKindReachesTheServer)
{
    auto &service = NotificationService::instance();
    runTask(service.showChatMessage(5, "Hallo <3", "Max & Moritz"), 5s);
    runTask(service.showUrgentMessage(5, "Sofort melden", "Vorstand", "Vorstand"), 5s);
    runTask(service.showIncomingCall("Anna", 42), 5s);
    runTask(service.showTicketUpdate(12345, "Drucker", "Erledigt"), 5s);
    runTask(service.show("Zahltag", "Morgen", 7, QString("payment_reminder")), 5s);
    runTask(service.show("Willkommen", "Neue Anmeldung"), 5s);

    struct Expected
    {
        QString summary;
        QString body;
        uchar urgency;
    };
    const QList<Expected> expected = {
        {"Neue Nachricht von Max &amp; Moritz", "Hallo &lt;3", 1},
        {"🚨 DRINGEND: Vorstand", "Sofort melden", 2},
        {"Eingehender Anruf", "Anna ruft an...", 2},
        {"Drucker", "Erledigt", 1},
        {"Zahltag", "Morgen", 1},
        {"Willkommen", "Neue Anmeldung", 1},
    };
    ASSERT_EQ(server->calls.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(server->calls[i].summary, expected[i].summary);
        EXPECT_EQ(server->calls[i].body, expected[i].body);
        EXPECT_EQ(server->calls[i].hints.value("urgency").value<uchar>(), expected[i].urgency);
        EXPECT_EQ(server->calls[i].replacesId, 0u);
    }
}

TEST_F(NotificationServiceOverDBusTest, ASecondChatNoticeOfTheConversationReplacesTheFirst)
{
    auto &service = NotificationService::instance();
    runTask(service.showChatMessage(5, "erste", "Max"), 5s);
    runTask(service.showChatMessage(6, "andere", "Eva"), 5s);
    runTask(service.showChatMessage(905, "zweite", "Max"), 5s);

    ASSERT_EQ(server->calls.size(), 3);
    EXPECT_EQ(server->calls[2].replacesId, server->calls[0].returnedId);
    EXPECT_EQ(server->onScreen.size(), 2);
    EXPECT_EQ(server->onScreen.value(server->calls[0].returnedId).body, "zweite");
}

TEST_F(NotificationServiceOverDBusTest, ClickingACallNoticePrintsItsPayload)
{
    runTask(NotificationService::instance().showIncomingCall("Anna", 42), 5s);
    testing::internal::CaptureStdout();
    server->click(server->calls[0].returnedId);
    spinFor(200ms);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[Notification] Tapped: call_42\n"), std::string::npos) << out;
}

} // namespace linux_desktop_notifications_test
