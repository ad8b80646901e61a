#include "services/platform/platform_registry.h"
#include "services/session/notification_service.h"
#include "support/fake_desktop_notifications.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <functional>

namespace notification_service_test {

using Presentation = DesktopNotifications::Presentation;

class NotificationServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        notifier = std::make_shared<FakeDesktopNotifications>();
        PlatformRegistry::instance().set<DesktopNotifications>(notifier);
        NotificationService::resetForTests();
    }
    void TearDown() override
    {
        PlatformRegistry::instance().remove<DesktopNotifications>();
        NotificationService::resetForTests();
    }

    static NotificationService &service() { return NotificationService::instance(); }

    std::shared_ptr<FakeDesktopNotifications> notifier;
};

struct NoticeCase
{
    const char *what;
    std::function<QCoro::Task<>()> raise;
    int id;
    QString title;
    QString body;
    QString payload;
    Presentation presentation;
};

TEST_F(NotificationServiceTest, EachKindGetsItsIdTitleBodyAndPayload)
{
    auto &s = service();
    const QList<NoticeCase> cases = {
        {"free-form without id", [&] { return s.show("Hallo", "Text"); }, 0, "Hallo", "Text", "",
         Presentation::Default},
        {"payment reminder", [&] { return s.show("Zahltag", "Morgen", 7, "payment_reminder"); }, 7,
         "Zahltag", "Morgen", "payment_reminder", Presentation::Default},
        {"incoming call", [&] { return s.showIncomingCall("Anna", 42); }, 2, "Eingehender Anruf",
         "Anna ruft an...", "call_42", Presentation::Call},
        {"urgent", [&] { return s.showUrgentMessage(7, "Bitte melden", "Vorstand", "Vorstand"); },
         99, "🚨 DRINGEND: Vorstand", "Bitte melden", "urgent_chat_7", Presentation::Urgent},
        {"chat 5", [&] { return s.showChatMessage(5, "Hi", "Max"); }, 105, "Neue Nachricht von Max",
         "Hi", "chat_5", Presentation::Default},
        {"chat 905", [&] { return s.showChatMessage(905, "Hi", "Max"); }, 105,
         "Neue Nachricht von Max", "Hi", "chat_905", Presentation::Default},
        {"chat 899", [&] { return s.showChatMessage(899, "a", "b"); }, 999, "Neue Nachricht von b",
         "a", "chat_899", Presentation::Default},
        {"chat 900", [&] { return s.showChatMessage(900, "a", "b"); }, 100, "Neue Nachricht von b",
         "a", "chat_900", Presentation::Default},
        {"chat -1", [&] { return s.showChatMessage(-1, "a", "b"); }, 999, "Neue Nachricht von b",
         "a", "chat_-1", Presentation::Default},
        {"ticket 12345", [&] { return s.showTicketUpdate(12345, "Drucker", "Erledigt"); }, 1345,
         "Drucker", "Erledigt", "ticket_12345", Presentation::Ticket},
        {"ticket 999", [&] { return s.showTicketUpdate(999, "t", "m"); }, 1999, "t", "m",
         "ticket_999", Presentation::Ticket},
        {"ticket 1000", [&] { return s.showTicketUpdate(1000, "t", "m"); }, 1000, "t", "m",
         "ticket_1000", Presentation::Ticket},
        {"ticket -5", [&] { return s.showTicketUpdate(-5, "t", "m"); }, 1995, "t", "m", "ticket_-5",
         Presentation::Ticket},
    };
    for (const NoticeCase &c : cases) {
        SCOPED_TRACE(c.what);
        notifier->posted.clear();
        runTask(c.raise());
        ASSERT_EQ(notifier->posted.size(), 1);
        const auto &notice = notifier->posted.first();
        EXPECT_EQ(notice.id, c.id);
        EXPECT_EQ(notice.title, c.title);
        EXPECT_EQ(notice.body, c.body);
        EXPECT_EQ(notice.payload, c.payload);
        EXPECT_EQ(notice.presentation, c.presentation);
    }
}

TEST_F(NotificationServiceTest, NoticesOfOneIdReplaceEachOther)
{
    auto &s = service();
    runTask(s.showChatMessage(5, "erste", "Max"));
    runTask(s.showChatMessage(905, "zweite", "Moritz"));
    runTask(s.showChatMessage(6, "andere", "Eva"));
    runTask(s.showUrgentMessage(1, "eins", "A", "A"));
    runTask(s.showUrgentMessage(2, "zwei", "B", "B"));
    runTask(s.show("alt", "alt"));
    runTask(s.show("neu", "neu"));

    QStringList bodies;
    for (const auto &notice : notifier->visible())
        bodies << notice.body;
    EXPECT_EQ(bodies, (QStringList{"zweite", "andere", "zwei", "neu"}));
}

TEST_F(NotificationServiceTest, UpdateTextsSwitchesTheFiveTextsInUse)
{
    auto &s = service();
    EXPECT_EQ(s.newLoginText(), "Neue Anmeldung erkannt");

    NotificationTexts english;
    english.notifNewMessageFrom = "New message from";
    english.notifUrgentPrefix = "URGENT";
    english.notifUrgentMessage = "Urgent message";
    english.notifIncomingCall = "Incoming call";
    english.notifCallingYou = "is calling...";
    english.notifUpdateAvailable = "Update available";
    english.newLoginDetected = "New sign-in detected";
    s.updateTexts(english);

    runTask(s.showIncomingCall("Anna", 3));
    runTask(s.showChatMessage(4, "Hi", "Max"));
    runTask(s.showUrgentMessage(4, "Jetzt", "Vorstand", "Vorstand"));
    ASSERT_EQ(notifier->posted.size(), 3);
    EXPECT_EQ(notifier->posted[0].title, "Incoming call");
    EXPECT_EQ(notifier->posted[0].body, "Anna is calling...");
    EXPECT_EQ(notifier->posted[1].title, "New message from Max");
    EXPECT_EQ(notifier->posted[2].title, "🚨 URGENT: Vorstand");
    EXPECT_EQ(s.newLoginText(), "New sign-in detected");
}

TEST_F(NotificationServiceTest, SetsTheFacilityUpOnceWithTheAppNameAndOpenAction)
{
    testing::internal::CaptureStdout();
    runTask(service().initialize());
    runTask(service().show("a", "b"));
    runTask(service().showIncomingCall("c", 1));
    runTask(service().initialize());
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(notifier->initializeCalls, 1);
    EXPECT_EQ(notifier->settings.appName, "KALVORO e.V - Mitgliederportal");
    EXPECT_EQ(notifier->settings.defaultActionName, "Open");
    EXPECT_NE(out.find("[Notification] Service initialized for macos\n"), std::string::npos);
}

TEST_F(NotificationServiceTest, FailedSetUpReachesTheCallerAndTheNextShowTriesAgain)
{
    notifier->failingInitializations = 1;
    EXPECT_ANY_THROW(runTask(service().showChatMessage(1, "a", "b")));
    EXPECT_FALSE(NotificationService::isInitialized());
    EXPECT_TRUE(notifier->posted.isEmpty());

    runTask(service().showChatMessage(1, "a", "b"));
    EXPECT_TRUE(NotificationService::isInitialized());
    EXPECT_EQ(notifier->initializeCalls, 2);
    EXPECT_EQ(notifier->posted.size(), 1);
}

TEST_F(NotificationServiceTest, FacilityFailuresAndAMissingFacilityReachTheCaller)
{
    notifier->failShow = true;
    EXPECT_ANY_THROW(runTask(service().showTicketUpdate(1, "t", "m")));

    PlatformRegistry::instance().remove<DesktopNotifications>();
    NotificationService::resetForTests();
    EXPECT_THROW(runTask(service().show("a", "b")), FacilityMissingError);
}

TEST_F(NotificationServiceTest, TappingANoticeOnlyPrintsItsPayload)
{
    runTask(service().showTicketUpdate(12345, "Drucker", "Erledigt"));
    runTask(service().show("frei", "Text"));
    testing::internal::CaptureStdout();
    notifier->tap(1345);
    notifier->tap(0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "[Notification] Tapped: ticket_12345\n[Notification] Tapped: \n");
    EXPECT_EQ(notifier->visible().size(), 2);
}

TEST_F(NotificationServiceTest, UrgentNoticeNamesItsSenderOnTheConsole)
{
    runTask(service().initialize());
    testing::internal::CaptureStdout();
    runTask(service().showUrgentMessage(3, "Jetzt", "Vorstand Müller", "Müller"));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "[Notification] URGENT full-screen message shown: Müller\n");
}

} // namespace notification_service_test
