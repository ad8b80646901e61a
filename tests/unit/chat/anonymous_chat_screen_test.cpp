/*
 * Drives the guest chat page against a fake server and checks both what the visitor sees and which
 * requests and frames go out. Messages reach the page by two ways, a timed poll over HTTP and live
 * frames over a socket; a message with an id shows once, and only the poll moves the cursor. The
 * page's timers stand still until a test advances them, while network answers take real time and
 * are awaited with waitUntil or spinFor. Sockets are numbered from 1, so frames of socket 2 belong
 * to the first reconnect. The services are shared instances, so each test resets them before and
 * after it runs.
 */
#include "fake_anonymous_chat.h"
#include "fake_backend.h"
#include "screens/chat/anonymous_chat_screen.h"
#include "services/api/api_service.h"
#include "services/chat/anonymous_chat_service.h"
#include "services/chat/chat_service.h"
#include "services/core/logger_service.h"
#include "services/platform/platform_registry.h"
#include "services/session/notification_service.h"
#include "support/backend_environment.h"
#include "support/fake_app_version.h"
#include "support/fake_desktop_notifications.h"
#include "support/fake_storage.h"
#include "support/manual_timers.h"
#include "support/navigator_window.h"
#include "support/run_task.h"
#include "support/scoped_catalogue.h"
#include "widgets/chat/anonymous_chat_bubble.h"
#include "widgets/chat/anonymous_chat_typing_indicator.h"
#include "widgets/kit/chip.h"
#include "widgets/kit/navigator.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

class AnonymousChatScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // If the server does not start, this assertion ends SetUp and the test body is skipped,
        // but TearDown still runs. It copes with that: deleting a null navigator and resetting an
        // empty optional do nothing.
        ASSERT_TRUE(backend.start());
        environment.emplace(backend);
        PlatformRegistry::instance().set<AppVersion>(appVersion);
        PlatformRegistry::instance().set<DesktopNotifications>(notifier);
        NotificationService::resetForTests();
        LoggerService::instance().resetForTests();
        AnonymousChatService::resetForTests();
        ChatService::resetForTests();
        // A constant jitter makes the wait before a reconnect predictable, so advancing by
        // firstReconnectStep is enough to trigger it.
        ChatService::instance().setJitterForTests([] { return 1.0; });
        // The plain widget is the bottom page. The chat page goes on top of it, so that pop() has
        // something to return to.
        navigator = showNavigator(window, QSize(800, 640), new QWidget());
    }

    void TearDown() override
    {
        // The pages go first, while the services they call on closing still exist.
        delete navigator;
        navigator = nullptr;
        ChatService::resetForTests();
        // Closing can leave work queued in the event loop. It gets a moment to run before the
        // other services and the registry entries are taken away.
        spinFor(30ms);
        AnonymousChatService::resetForTests();
        PlatformRegistry::instance().remove<DesktopNotifications>();
        PlatformRegistry::instance().remove<AppVersion>();
        NotificationService::resetForTests();
        ApiService::resetForTests();
        LoggerService::instance().resetForTests();
        environment.reset();
    }

    // Returns at once, with the page still loading, so a test can look at that state or close the
    // page early.
    AnonymousChatScreen *open()
    {
        auto *page = new AnonymousChatScreen();
        navigator->push(page);
        return page;
    }

    // Opens the page and waits until it is online with the conversation joined.
    AnonymousChatScreen *openOnline()
    {
        // The checks here are EXPECT because ASSERT needs a function that returns void. After a
        // failure the test therefore goes on with a page that may not be online.
        AnonymousChatScreen *page = open();
        EXPECT_TRUE(waitUntil([&] { return page->isOnline(); }, 10s));
        // Being online is not enough: the join frame is awaited too, so that frames sent by a test
        // find the conversation joined. It looks at socket 1, so the helper suits only the first
        // connection of a test.
        EXPECT_TRUE(waitUntil([&] { return chat().frameTypes(1).contains("join"); }, 5s));
        return page;
    }

    FakeChatServer &chat() { return backend.chat(); }

    // The bodies keep the order of the requests, which the cursor test relies on.
    QList<Json> pollBodies() const
    {
        QList<Json> bodies;
        for (const RecordedRequest &request : backend.requestsTo(FakeAnonymousChat::messagesPath))
            bodies << Json::parse(request.body.toStdString());
        return bodies;
    }

    int polls() const { return int(backend.requestsTo(FakeAnonymousChat::messagesPath).size()); }

    // Lets the poll timer tick once and its answer come in.
    void tick(AnonymousChatScreen *page)
    {
        // Counted before the timer moves, so that the wait below can only be met by a new request.
        const int before = polls();
        timers.advance(AnonymousChatScreen::pollInterval);
        EXPECT_TRUE(waitUntil([&] { return polls() > before; }, 5s));
        // The request is recorded before the page has its answer. This pause gives the answer time
        // to arrive and be shown.
        spinFor(50ms);
        Q_UNUSED(page);
    }

    QStringList texts(AnonymousChatScreen *page) const
    {
        QStringList out;
        for (const ChatMessage &message : page->messages())
            out << message.message;
        return out;
    }

    // Inserts at the cursor in one edit and keeps what is already in the field. The typing test
    // counts one frame for each call, however long the text is.
    void typeText(AnonymousChatScreen *page, const QString &text)
    {
        page->input()->setFocus();
        page->input()->insertPlainText(text);
    }

    ScopedCatalogue catalogue;
    ManualTimers timers;
    FakeStorage storage;
    FakeBackend backend;
    // Members are built in the order of declaration, so this must stay below backend, which it
    // takes by reference.
    FakeAnonymousChat anonymous{backend};
    // Optional because it needs the started server, which exists only once SetUp has run. TearDown
    // clears it last, after all that uses it.
    std::optional<BackendEnvironment> environment;
    std::shared_ptr<FakeAppVersion> appVersion = std::make_shared<FakeAppVersion>();
    std::shared_ptr<FakeDesktopNotifications> notifier =
        std::make_shared<FakeDesktopNotifications>();
    QWidget window;
    Navigator *navigator = nullptr;
};

TEST_F(AnonymousChatScreenTest, OpensWithTheWelcomeTheGreetingAndTheChipsAndGoesOnline)
{
    AnonymousChatScreen *page = open();
    // Nothing has run the event loop since the page was pushed, so the answer to the init request
    // cannot have come in yet.
    EXPECT_TRUE(page->isLoading());
    ASSERT_TRUE(waitUntil([&] { return !page->isLoading(); }, 10s));
    EXPECT_FALSE(page->hasError());
    EXPECT_TRUE(page->isGreetingShown());
    ASSERT_EQ(page->chips().size(), 4);
    EXPECT_EQ(page->chips().at(0)->text(), QStringLiteral("Wie lange dauert die Prüfung?"));
    EXPECT_EQ(page->chips().at(3)->text(), QStringLiteral("Kann ich jetzt mit jemandem sprechen?"));
    EXPECT_EQ(page->visitorNameText(), anonymous.guestName);
    ASSERT_TRUE(waitUntil([&] { return page->isOnline(); }, 10s));
    EXPECT_EQ(page->statusText(), QStringLiteral("Verbunden"));
    // Both frames are awaited, as their order matters: auth has to be the first on the socket and
    // join the second.
    ASSERT_TRUE(waitUntil([&] { return chat().frames(1).size() >= 2; }, 5s));
    EXPECT_EQ(chat().frames(1).at(0),
              QStringLiteral(R"({"type":"auth","mitgliedernummer":"G20001"})"));
    EXPECT_EQ(chat().frames(1).at(1), QStringLiteral(R"({"type":"join","conversation_id":77})"));
}

TEST_F(AnonymousChatScreenTest, TheGuestSocketCarriesNoTokenOfASignedInMember)
{
    // Signs a member in before the page opens. The guest's auth frame must still carry the guest
    // number G20001 and nothing of the saved token.
    runTask(ApiService::instance().saveTokens(QStringLiteral("member-token"),
                                              QStringLiteral("refresh"), QStringLiteral("A10001")));
    openOnline();
    const QString auth = chat().frames(1).at(0);
    EXPECT_EQ(FakeChatServer::typeOf(auth), QStringLiteral("auth"));
    EXPECT_TRUE(auth.contains(QStringLiteral("\"mitgliedernummer\":\"G20001\"")));
    EXPECT_FALSE(auth.contains(QStringLiteral("token")));
}

TEST_F(AnonymousChatScreenTest, PollsEveryThreeSecondsWithANonDecreasingCursor)
{
    AnonymousChatScreen *page = openOnline();
    // Opening the page polls once by itself. With the three ticks below that makes the four
    // bodies.
    ASSERT_EQ(polls(), 1);
    anonymous.addStaffMessage(QStringLiteral("Hallo, wie kann ich helfen?"));
    tick(page);
    ASSERT_TRUE(waitUntil([&] { return page->messages().size() == 1; }, 5s));
    tick(page);
    tick(page);
    const QList<Json> bodies = pollBodies();
    ASSERT_EQ(bodies.size(), 4);
    qint64 previous = 0;
    for (const Json &body : bodies) {
        // The cursors sent are 0, 0, 1 and 1: the second poll brings message 1, and only the polls
        // after it can ask from there. Equal values are allowed, a step back is not.
        EXPECT_GE(body["last_message_id"].get<qint64>(), previous);
        previous = body["last_message_id"].get<qint64>();
    }
    EXPECT_EQ(previous, 1);
    EXPECT_FALSE(page->isGreetingShown());
}

TEST_F(AnonymousChatScreenTest,
       AMessageFromTheSocketAndThePollShowsOnceAndOnlyThePollMovesTheCursor)
{
    AnonymousChatScreen *page = openOnline();
    const Json item = anonymous.addStaffMessage(QStringLiteral("Gleich da"));
    chat().sendToAll(anonymous.newMessageFrame(item));
    ASSERT_TRUE(waitUntil([&] { return page->messages().size() == 1; }, 5s));
    // The live frame shows message 1 but leaves the cursor at 0. The next poll therefore returns
    // the same message, which is recognised by its id and not shown again, and moves the cursor to
    // 1.
    EXPECT_EQ(page->lastMessageId(), 0);
    tick(page);
    EXPECT_EQ(texts(page), QStringList{QStringLiteral("Gleich da")});
    EXPECT_EQ(page->lastMessageId(), 1);
}

TEST_F(AnonymousChatScreenTest, ASocketMessageAheadOfThePollDoesNotHideTheOneBefore)
{
    AnonymousChatScreen *page = openOnline();
    // The server holds 10 and 11; only 11 comes live.
    for (int i = 0; i < 9; ++i)
        anonymous.addStaffMessage(QStringLiteral("alt %1").arg(i));
    tick(page);
    ASSERT_EQ(page->lastMessageId(), 9);
    anonymous.addStaffMessage(QStringLiteral("zehn"));
    const Json eleven = anonymous.addStaffMessage(QStringLiteral("elf"));
    chat().sendToAll(anonymous.newMessageFrame(eleven));
    // Ten messages are shown: the nine old ones and the eleventh. The tenth is so far known only
    // to the server.
    ASSERT_TRUE(waitUntil([&] { return page->messages().size() == 10; }, 5s));
    tick(page);
    EXPECT_EQ(page->messages().size(), 11);
    EXPECT_TRUE(texts(page).contains(QStringLiteral("zehn")));
    // The last poll asked from 9, so it returned 10 and 11, of which only 10 was new to the page.
    // Had the live frame moved the cursor to 11, the tenth message would never have been fetched.
    EXPECT_EQ(pollBodies().last()["last_message_id"], 9);
}

TEST_F(AnonymousChatScreenTest, MessagesWithoutAnIdAreAllShown)
{
    AnonymousChatScreen *page = openOnline();
    // The two frames are identical and have no message_id. Without an id they cannot be told to be
    // the same message, so both must show and neither may be dropped.
    const QString frame = QStringLiteral(R"({"type":"new_message","conversation_id":77,)"
                                         R"("message":"ohne Nummer","is_admin":true})");
    chat().sendToAll(frame);
    chat().sendToAll(frame);
    // Another conversation's message stays out.
    chat().sendToAll(QStringLiteral(
        R"({"type":"new_message","conversation_id":5,"message_id":3,"message":"fremd"})"));
    ASSERT_TRUE(waitUntil([&] { return page->messages().size() == 2; }, 5s));
    // A count of 2 could be reached before the foreign message is handled. The extra time lets a
    // wrongly accepted third one appear before the second check.
    spinFor(50ms);
    EXPECT_EQ(page->messages().size(), 2);
}

TEST_F(AnonymousChatScreenTest, ASentTextShowsOnlyWhenTheServerReturnsIt)
{
    AnonymousChatScreen *page = openOnline();
    FakeResponse slow = FakeResponse::json(R"({"success":true,"message_id":1})");
    // The delay keeps the send open long enough to see the state in between: the field empty and
    // disabled, with no bubble yet.
    slow.delayMs = 400;
    backend.enqueue("POST", FakeAnonymousChat::sendPath, slow);
    typeText(page, QStringLiteral("  Ich brauche Hilfe  "));
    page->send();
    EXPECT_TRUE(page->isSending());
    EXPECT_TRUE(page->input()->toPlainText().isEmpty());
    EXPECT_FALSE(page->input()->isEnabled());
    EXPECT_TRUE(page->messages().isEmpty());
    // The fake answers 1 but stores nothing: the text only comes with the server's own copy.
    ASSERT_TRUE(waitUntil([&] { return !page->isSending(); }, 5s));
    EXPECT_TRUE(page->messages().isEmpty());
    EXPECT_TRUE(page->isGreetingShown());

    page->send(); // empty field: nothing
    typeText(page, QStringLiteral("Noch da?"));
    page->send();
    ASSERT_TRUE(waitUntil([&] { return !page->isSending(); }, 5s));
    // No answer is queued for this send, so the fake handles it in its usual way and the text
    // comes back as a stored message. The first text is absent because it was never stored.
    EXPECT_EQ(texts(page), QStringList{QStringLiteral("Noch da?")});
    EXPECT_FALSE(page->messages().at(0).isAdmin);
    EXPECT_FALSE(page->isGreetingShown());
    const Json sent =
        Json::parse(backend.requestsTo(FakeAnonymousChat::sendPath).at(0).body.toStdString());
    // The text was typed with two spaces on each side, which are cut off before sending.
    EXPECT_EQ(sent["message"], "Ich brauche Hilfe");
}

TEST_F(AnonymousChatScreenTest, ASendWithoutAnIdPutsTheTextBack)
{
    AnonymousChatScreen *page = openOnline();
    // Success without a message_id counts as a failed send. The visitor's text goes back into the
    // field so that it is not lost.
    backend.enqueue("POST", FakeAnonymousChat::sendPath, FakeResponse::json(R"({"success":true})"));
    typeText(page, QStringLiteral("Hallo"));
    page->send();
    ASSERT_TRUE(waitUntil([&] { return !page->isSending(); }, 5s));
    EXPECT_EQ(page->input()->toPlainText(), QStringLiteral("Hallo"));
    EXPECT_TRUE(page->messages().isEmpty());
}

TEST_F(AnonymousChatScreenTest, AChipSendsItsTextButNotWhileASendRuns)
{
    AnonymousChatScreen *page = openOnline();
    FakeResponse slow = FakeResponse::json(R"({"success":false})");
    slow.delayMs = 300;
    backend.enqueue("POST", FakeAnonymousChat::sendPath, slow);
    typeText(page, QStringLiteral("Erst das"));
    page->send();
    // Clicked while the first send is still waiting for its answer. The click must be ignored and
    // not queued, which is why only one request is counted after the wait.
    page->chips().at(1)->click();
    ASSERT_TRUE(waitUntil([&] { return !page->isSending(); }, 5s));
    EXPECT_EQ(backend.requestsTo(FakeAnonymousChat::sendPath).size(), 1);

    // The refused text may be back in the field, so it is cleared to give the chip a clean start.
    page->input()->clear();
    page->chips().at(1)->click();
    ASSERT_TRUE(waitUntil([&] { return !page->isSending(); }, 5s));
    EXPECT_EQ(texts(page), QStringList{QStringLiteral("Welche Dokumente brauche ich?")});
    EXPECT_FALSE(page->isGreetingShown());
    ASSERT_EQ(page->bubbles().size(), 1);
    EXPECT_FALSE(page->bubbles().at(0)->isAdmin());
}

TEST_F(AnonymousChatScreenTest, StaffTypingShowsForThreeSecondsRenewedAndHiddenByTheirMessage)
{
    AnonymousChatScreen *page = openOnline();
    chat().sendToAll(QStringLiteral(R"({"type":"typing","user_name":"Gast","is_admin":false})"));
    // The frame should change nothing, so there is no state to wait for. A short pause gives a
    // wrong indicator the chance to show.
    spinFor(100ms);
    EXPECT_FALSE(page->isAdminTyping());

    const QString staff = QStringLiteral(R"({"type":"typing","user_name":"Mara","is_admin":true})");
    chat().sendToAll(staff);
    ASSERT_TRUE(waitUntil([&] { return page->isAdminTyping(); }, 5s));
    EXPECT_TRUE(page->typingIndicator()->isVisibleTo(page));
    timers.advance(2000ms);
    chat().sendToAll(staff);
    spinFor(100ms);
    // This is 4000 ms after the first event but only 2000 ms after the second, so the indicator
    // stays. The next 1100 ms make 3100 ms since the second event, past the three seconds.
    timers.advance(2000ms);
    EXPECT_TRUE(page->isAdminTyping()) << "the second event renews the three seconds";
    timers.advance(1100ms);
    EXPECT_FALSE(page->isAdminTyping());
    EXPECT_FALSE(page->typingIndicator()->isVisibleTo(page));

    chat().sendToAll(staff);
    ASSERT_TRUE(waitUntil([&] { return page->isAdminTyping(); }, 5s));
    // The timers are not moved here, so only the arriving message can hide the indicator.
    chat().sendToAll(anonymous.newMessageFrame(anonymous.addStaffMessage(QStringLiteral("Da!"))));
    ASSERT_TRUE(waitUntil([&] { return !page->isAdminTyping(); }, 5s));
}

TEST_F(AnonymousChatScreenTest, EachInputChangeSendsOneTypingFrameWhileOnline)
{
    AnonymousChatScreen *page = openOnline();
    // The tests compare with a starting count, so typing frames sent earlier would do no harm.
    const int before = int(chat().frameTypes(1).count("typing"));
    typeText(page, QStringLiteral("a"));
    typeText(page, QStringLiteral("b"));
    ASSERT_TRUE(waitUntil([&] { return chat().frameTypes(1).count("typing") == before + 2; }, 5s));

    chat().dropAll();
    ASSERT_TRUE(waitUntil([&] { return !page->isOnline(); }, 5s));
    EXPECT_EQ(page->statusText(), QStringLiteral("Wiederverbindung…"));
    EXPECT_EQ(page->statusColor(), QColor(0xFF, 0xB7, 0x4D));
    typeText(page, QStringLiteral("c"));
    // Nothing should be sent while offline, and a missing frame cannot be awaited. The count must
    // still be the two frames from before the drop.
    spinFor(100ms);
    EXPECT_EQ(chat().frameTypes(1).count("typing"), before + 2);

    // The service reopens the socket; the page is online again with the conversation joined.
    timers.advance(ChatService::firstReconnectStep);
    ASSERT_TRUE(waitUntil([&] { return page->isOnline(); }, 10s));
    ASSERT_TRUE(waitUntil([&] { return chat().frameTypes(2).contains("join"); }, 5s));
    EXPECT_EQ(page->statusColor(), QColor(0x81, 0xC7, 0x84));
}

TEST_F(AnonymousChatScreenTest, AFailedFirstConnectJoinsOnceTheServiceIsBack)
{
    // The queued reply refuses the first auth. The page still finishes loading, as the chat can
    // open without being online.
    chat().enqueueAuthReply(FakeChatServer::AuthReply::Error, QStringLiteral("busy"));
    AnonymousChatScreen *page = open();
    ASSERT_TRUE(waitUntil([&] { return !page->isLoading(); }, 10s));
    ASSERT_TRUE(waitUntil([&] { return chat().frames(1).size() >= 1; }, 5s));
    spinFor(100ms);
    EXPECT_FALSE(page->isOnline());
    // A refused "auth" leaves the socket open; a dropped one makes the service try again.
    chat().dropAll();
    spinFor(50ms);
    timers.advance(ChatService::firstReconnectStep);
    ASSERT_TRUE(waitUntil([&] { return page->isOnline(); }, 10s));
    // The join has to go out on the second socket even though the first one never got as far as
    // joining.
    ASSERT_TRUE(waitUntil([&] { return chat().frameTypes(2).contains("join"); }, 5s));
}

TEST_F(AnonymousChatScreenTest, ClosingLeavesTheConversationThenClosesTheSocket)
{
    openOnline();
    navigator->pop();
    ASSERT_TRUE(waitUntil([&] { return !chat().isOpen(1); }, 5s));
    // The leave frame must be the last on the socket. Sent after the disconnect, it would not
    // reach the server at all.
    EXPECT_EQ(chat().frames(1).last(), QStringLiteral(R"({"type":"leave","conversation_id":77})"));
    EXPECT_FALSE(ChatService::instance().isConnected());
}

TEST_F(AnonymousChatScreenTest, AFailingInitShowsTheErrorViewAndClosingStillDisconnects)
{
    // Only one failing answer is queued, so the retry below meets the fake's normal reply.
    backend.enqueue("POST", FakeAnonymousChat::initPath, FakeResponse::json("{}", 500));
    AnonymousChatScreen *page = open();
    ASSERT_TRUE(waitUntil([&] { return page->hasError(); }, 10s));
    EXPECT_TRUE(page->retryButton()->isVisibleTo(page));
    EXPECT_FALSE(page->input()->isVisibleTo(page));

    // Retry with the server back.
    page->retryButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !page->isLoading() && !page->hasError(); }, 10s));
    EXPECT_TRUE(page->input()->isVisibleTo(page));

    backend.enqueue("POST", FakeAnonymousChat::initPath, FakeResponse::json("{}", 500));
    // The second page is pushed over the first, which has loaded by now. Only the second, failed
    // one is closed below.
    AnonymousChatScreen *second = open();
    ASSERT_TRUE(waitUntil([&] { return second->hasError(); }, 10s));
    // The spy and the frame count start just before the close, so what the first page did on the
    // shared service is not counted.
    QSignalSpy connection(&ChatService::instance(), &ChatService::connectionStream);
    const int framesBefore = int(chat().allFrames().size());
    navigator->pop();
    // Checked without a turn of the event loop in between, so the disconnect has to be announced
    // during pop() itself.
    EXPECT_EQ(connection.count(), 1) << "disconnect ran";
    spinFor(50ms);
    EXPECT_EQ(chat().allFrames().size(), framesBefore) << "no leave without a session";
}

TEST_F(AnonymousChatScreenTest, ClosingDuringTheFirstPollLeavesNoPollRunning)
{
    FakeResponse slow = FakeResponse::json(R"({"success":true,"items":[]})");
    slow.delayMs = 300;
    backend.enqueue("POST", FakeAnonymousChat::messagesPath, slow);
    AnonymousChatScreen *page = open();
    ASSERT_TRUE(waitUntil([&] { return polls() == 1; }, 10s));
    QPointer<AnonymousChatScreen> watched(page);
    // The page closes while its first poll is still waiting. The 500 ms after it let the answer,
    // due after 300 ms, arrive at a closed page, and the 10 s of timer time would then reveal a
    // poll timer started too late.
    navigator->pop();
    spinFor(500ms);
    timers.advance(10s);
    spinFor(100ms);
    EXPECT_EQ(polls(), 1);
    // The page may already be destroyed by now, in which case the QPointer is null and there is
    // nothing left to ask.
    if (watched) {
        EXPECT_FALSE(watched->isPolling());
    }
}

TEST_F(AnonymousChatScreenTest, ASlowPollIsLoggedAndTheChatGoesOn)
{
    AnonymousChatScreen *page = openOnline();
    AnonymousChatService::setLimitsForTests({15000ms, 5000ms, 15000ms});
    FakeResponse slow = FakeResponse::json(R"({"success":true,"items":[]})");
    // This delay is real time, while the poll's limit follows the manual timers. The test can thus
    // pass the 5000 ms limit long before the answer arrives.
    slow.delayMs = 3000;
    backend.enqueue("POST", FakeAnonymousChat::messagesPath, slow);
    timers.advance(AnonymousChatScreen::pollInterval);
    ASSERT_TRUE(waitUntil([&] { return polls() == 2; }, 5s));
    // A tick while that poll is out sends nothing more.
    timers.advance(AnonymousChatScreen::pollInterval);
    spinFor(50ms);
    EXPECT_EQ(polls(), 2);
    // The limit counts from the moment the poll was sent, so the interval advanced above is part
    // of it and 2100 ms are enough to exceed 5000 ms.
    timers.advance(2100ms); // the poll's own limit
    const auto logged = [] {
        for (const LogEntry &entry : LoggerService::instance().buffer()) {
            if (entry.message.startsWith(QStringLiteral("fetchMessages: ")))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(waitUntil(logged, 5s));
    spinFor(50ms);
    anonymous.addStaffMessage(QStringLiteral("Weiter geht's"));
    // The timed-out poll must no longer count as running, or this tick would be skipped like the
    // one before and the message would not come.
    tick(page);
    ASSERT_TRUE(waitUntil([&] { return page->messages().size() == 1; }, 5s));
    EXPECT_EQ(texts(page), QStringList{QStringLiteral("Weiter geht's")});
}

TEST_F(AnonymousChatScreenTest, BubblesShowTheStampsOwnHourAndMinute)
{
    ChatMessage message;
    // The stamp's offset is five hours ahead of UTC, yet the bubble must show 23:05 as written.
    // Converting to UTC would give 18:05, and converting to local time would depend on the
    // machine.
    message.createdAt = ChatMessage::parseCreatedAt(QStringLiteral("2025-03-01T23:05:00+05:00"));
    EXPECT_EQ(AnonymousChatBubble::formatTime(message.createdAt), QStringLiteral("23:05"));
    // A stamp without an offset is shown as written too, with the leading zero kept and the
    // seconds dropped.
    message.createdAt = ChatMessage::parseCreatedAt(QStringLiteral("2025-03-01 07:09:00"));
    EXPECT_EQ(AnonymousChatBubble::formatTime(message.createdAt), QStringLiteral("07:09"));
}
