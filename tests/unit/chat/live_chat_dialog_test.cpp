/*
 * Drives a live chat dialog from the outside, with canned HTTP answers and a fake chat socket in
 * place of the server. The fixture stubs a working conversation, and a test replaces single
 * answers before it opens the dialog, because opening fetches the conversation and its history at
 * once. Checks then compare three views of the same action: the dialog's entries, the recorded
 * requests, and the frames the socket server received. Network traffic runs in real time through
 * waitUntil and spinFor, while the chat's own delays move when a test advances the manual timers.
 * A step that expects nothing to happen therefore has to let real time pass before it checks.
 */
#include "services/api/api_service.h"
#include "services/calls/call_coordinator.h"
#include "services/calls/voice_call_service.h"
#include "services/chat/chat_service.h"
#include "services/core/logger_service.h"
#include "services/core/user_friendly_error.h"
#include "services/platform/platform_registry.h"
#include "support/fake_connectivity.h"
#include "support/fake_file_picker.h"
#include "support/fake_file_viewing.h"
#include "support/fake_launcher.h"
#include "support/manual_timers.h"
#include "support/member_session_fixture.h"
#include "support/navigator_window.h"
#include "support/run_task.h"
#include "support/scoped_catalogue.h"
#include "support/scoped_user_dirs.h"
#include "utils/download_files.h"
#include "widgets/chat/chat_attachment_sheet.h"
#include "widgets/chat/chat_bubble_delegate.h"
#include "widgets/chat/chat_message_model.h"
#include "widgets/chat/emotion_picker.h"
#include "widgets/chat/live_chat_dialog.h"
#include "widgets/kit/file_viewing.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/kit/snackbar.h"
#include "widgets/kit/still_shown.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <sys/stat.h>

using namespace std::chrono_literals;
using Map = nlohmann::ordered_json;

namespace live_chat_dialog_test {

// The same constants serve for stubbing a route and for looking up what was sent to it, so a
// changed endpoint is edited here once.
const char *startPath = "/api/chat/start.php";
const char *messagesPath = "/api/chat/messages.php";
const char *sendPath = "/api/chat/send.php";
const char *markPath = "/api/chat/mark_read.php";
const char *reactPath = "/api/chat/react.php";
const char *uploadPath = "/api/chat/upload.php";
const char *downloadPath = "/api/chat/download.php";
const char *supportPath = "/api/chat/support_status.php";

// Parses into ordered JSON, whose objects compare as sequences, so a comparison of a whole body
// also fixes the order of its keys. With no recorded request, value(0) yields an empty body and
// the parse throws, which fails the test.
Map bodyOf(const RecordedRequest &request)
{
    return Map::parse(request.body.toStdString());
}

} // namespace live_chat_dialog_test

using namespace live_chat_dialog_test;

// Holds what one test needs around an open dialog: stubbed routes, platform fakes, a navigator to
// open on and a call coordinator. Two messages are preloaded, 7 from support and 8 from the
// member, and many tests count on those ids and on their rows 0 and 1.
class LiveChatDialogTest : public MemberSessionFixture
{
protected:
    void SetUp() override
    {
        // The base comes first because the routes below are set on its backend. The chat service
        // is a singleton, so it is reset here as well as in TearDown and carries no connection
        // over from an earlier test.
        MemberSessionFixture::SetUp();
        ChatService::resetForTests();
        // A fixed jitter makes the reconnection delay repeatable, so advancing the manual timers
        // by one reconnect step is enough to bring the connection back.
        ChatService::instance().setJitterForTests([] { return 1.0; });
        catalogue.emplace();
        dirs.emplace();
        PlatformRegistry::instance().set<Connectivity>(connectivity);
        PlatformRegistry::instance().set<Launcher>(launcher);
        PlatformRegistry::instance().set<FilePicker>(filePicker);
        launcher->launchableSchemes = {QStringLiteral("https"), QStringLiteral("http")};
        // The conversation id is given as text on purpose: the dialog has to turn "42" into the
        // number 42, which later requests and frames carry.
        answer(startPath, R"({"success":true,"conversation_id":"42"})");
        // The two ids differ in type, "7" as text and 8 as a number, and both must end up as
        // numbers. Message 7 is foreign and merely delivered, so it is the one that can be marked
        // read; 8 is the member's own and must stay out of that request.
        answer(messagesPath, R"({"success":true,"messages":[
            {"id":"7","message":"Willkommen","sender_name":"Eva Support","sender_role":"admin",
             "is_own":false,"created_at":"2025-03-01 09:00:00","status":"delivered"},
            {"id":8,"message":"Danke","sender_name":"Max Muster","sender_role":"mitglied",
             "is_own":true,"created_at":"2025-03-01 09:01:00"}]})");
        answer(supportPath, R"({"success":true,"any_online":false})");
        answer(markPath, R"({"success":true,"messages":[{"id":7,"expires_at":null}]})");
        navigator = showNavigator(window, {1000, 800}, new Page());
        ChatService &socket = ChatService::instance();
        // The chat service is handed over for two of the coordinator's parameters. The coordinator
        // is made once per test and shared by the dialogs a test opens.
        calls = std::make_unique<CallCoordinator>(socket, VoiceCallService::instance(), socket);
    }

    // Takes things down from the user inwards: first the navigator with the dialogs on it, then
    // the coordinator they were given, then the service the coordinator was built on.
    void TearDown() override
    {
        delete navigator;
        calls.reset();
        ChatService::resetForTests();
        // Gives the event loop a turn while the fakes, folders and catalogue still exist, so work
        // queued by the steps above does not run after they are gone.
        spinFor(30ms);
        PlatformRegistry::instance().remove<Connectivity>();
        PlatformRegistry::instance().remove<Launcher>();
        PlatformRegistry::instance().remove<FilePicker>();
        dirs.reset();
        catalogue.reset();
        MemberSessionFixture::TearDown();
    }

    // Setting a path again replaces its earlier answer. Tests use this to override the defaults
    // from SetUp, and to change an answer while a dialog is open.
    void answer(const char *path, const QByteArray &body, int status = 200)
    {
        backend.setRoute("POST", QString::fromLatin1(path), FakeResponse::json(body, status));
    }

    QList<RecordedRequest> requestsTo(const char *path) const
    {
        return backend.requestsTo(QString::fromLatin1(path));
    }

    FakeChatServer &chat() { return backend.chat(); }

    // Opens the dialog as the dashboard does and waits until it has started.
    LiveChatDialog *open(bool waitForJoin = true)
    {
        LiveChatDialog *dialog =
            LiveChatDialog::openOn(*navigator, memberNumber, QStringLiteral("Max Muster"), *calls);
        // Loading also ends when the start fails, so this wait holds for failure tests too. EXPECT
        // is used since gtest's ASSERT macros need a function returning void.
        EXPECT_TRUE(waitUntil([dialog] { return !dialog->isLoading(); }));
        // Pass false where no connection may come about, as after a refused start; waiting for one
        // would then run into the time limit.
        if (waitForJoin) {
            EXPECT_TRUE(waitUntil([dialog] { return dialog->isConnected(); }));
        }
        return dialog;
    }

    // Returns the raw text of the frames, in the order the server lists them, so a test can
    // compare the exact JSON and notice a frame that was sent twice.
    QStringList framesOfType(const QString &type) const
    {
        QStringList found;
        for (const QString &frame : backend.chat().allFrames()) {
            if (FakeChatServer::typeOf(frame) == type)
                found << frame;
        }
        return found;
    }

    // Shown rows' ids, as text.
    static QStringList ids(const LiveChatDialog *dialog)
    {
        QStringList list;
        for (const LiveChatEntry &entry : dialog->entries()) {
            // An expired message keeps its row in the list, so entries().size() can be larger than
            // the number of ids returned here.
            if (entry.deletedAt)
                continue;
            // An entry without a server id, such as a text the member has just sent, is written as
            // "null" so it still takes its place in the order.
            list << (entry.id ? QString::number(*entry.id) : QStringLiteral("null"));
        }
        return list;
    }

    // Sends one key press per character instead of setting the text, since the typing notices and
    // the marking as read depend on how the text grows.
    static void type(LiveChatDialog *dialog, const QString &text)
    {
        QTest::keyClicks(dialog->input(), text);
    }

    // Empty means that no notice is on screen. Loops that wait for a notice must dismiss the
    // previous one first, or the wait ends at once on the old text.
    QString snackbarText() const
    {
        Snackbar *snackbar = navigator->snackbar();
        return snackbar && snackbar->isShowing() ? snackbar->text() : QString();
    }

    // What the chat logged under its tag at error level after the first `from` entries.
    static QStringList chatErrorsSince(qsizetype from)
    {
        // Works by position: the caller notes the buffer's size before the action and passes it
        // here, which leaves out errors logged by earlier cases of the same test.
        QStringList errors;
        const QList<LogEntry> &buffer = LoggerService::instance().buffer();
        for (qsizetype i = from; i < buffer.size(); ++i) {
            if (buffer[i].tag == QStringLiteral("CHAT") && buffer[i].level == LogLevel::error)
                errors << buffer[i].message;
        }
        return errors;
    }

    // Resizing gives the file its length without the test having to hold or write the bytes, which
    // matters for the file of nearly 50 MB. The file lies in the fixture's temporary folder and
    // goes with it.
    QString writeFile(const QString &name, qint64 size)
    {
        const QString path = files.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.resize(size);
        return path;
    }

    // Stands in for the passing of time in the chat's delays: nothing that waits on these timers
    // is due until a test calls advance.
    ManualTimers timers;
    // Optional, so that SetUp can create them after the base fixture is ready and TearDown can
    // drop them before the base is taken down.
    std::optional<ScopedCatalogue> catalogue;
    std::optional<ScopedUserDirs> dirs;
    QTemporaryDir files;
    QWidget window;
    // Owned by the fixture and deleted by hand in TearDown, because it has to go before the
    // coordinator.
    Navigator *navigator = nullptr;
    // The fakes are shared with the platform registry, so a test can change one here after the
    // dialog is open and the chat sees the change.
    std::shared_ptr<FakeConnectivity> connectivity = std::make_shared<FakeConnectivity>();
    std::shared_ptr<FakeLauncher> launcher = std::make_shared<FakeLauncher>();
    FakeFileViewing viewer;
    std::shared_ptr<FakeFilePicker> filePicker = std::make_shared<FakeFilePicker>();
    std::unique_ptr<CallCoordinator> calls;
};

// ---- opening

TEST_F(LiveChatDialogTest, OpeningLoadsTheHistoryAndJoinsAfterAuthSuccess)
{
    // open() returns once the dialog reports itself connected, but the join frame may still be on
    // its way to the server; that is why it gets a wait of its own below.
    LiveChatDialog *dialog = open();

    EXPECT_EQ(dialog->conversationId(), 42);
    EXPECT_EQ(ids(dialog), (QStringList{"7", "8"}));
    EXPECT_EQ(dialog->messageArea()->currentIndex(), 2);
    EXPECT_TRUE(dialog->callButton()->isEnabled());
    const Map start = bodyOf(requestsTo(startPath).value(0));
    EXPECT_EQ(start, Map::parse(R"({"mitgliedernummer":"M-1001","subject":"Support"})"));
    const Map load = bodyOf(requestsTo(messagesPath).value(0));
    // A number here although the start answer held the text "42".
    EXPECT_EQ(load["conversation_id"], 42);
    const QStringList types = chat().frameTypes(1);
    // The connection has to open with auth. The join comes after the server has accepted it.
    ASSERT_EQ(types.value(0), "auth");
    ASSERT_TRUE(waitUntil([this] { return !framesOfType("join").isEmpty(); }));
    EXPECT_EQ(framesOfType("join"), QStringList{R"({"type":"join","conversation_id":42})"});
}

TEST_F(LiveChatDialogTest, AnAuthSuccessAfterTheConnectGaveUpStillJoins)
{
    // The success is held back long enough for the client's limit to run out first. The limit sits
    // on the manual timers, so the test decides the order of the two and needs no long wait.
    chat().setAuthReply(FakeChatServer::AuthReply::Success, QString(), 600);
    LiveChatDialog *dialog =
        LiveChatDialog::openOn(*navigator, memberNumber, QStringLiteral("Max Muster"), *calls);
    // The limit must not be advanced before the auth frame is out, or the connect might not be
    // waiting for its verdict yet.
    ASSERT_TRUE(waitUntil([this] { return chat().frameTypes(1).contains("auth"); }));
    // The connect's own limit passes before the server's verdict.
    timers.advance(ChatService::authLimit);
    ASSERT_TRUE(waitUntil([dialog] { return !dialog->isLoading(); }));
    EXPECT_FALSE(dialog->isConnected());
    EXPECT_TRUE(framesOfType("join").isEmpty());

    ASSERT_TRUE(waitUntil([dialog] { return dialog->isConnected(); }));
    ASSERT_TRUE(waitUntil([this] { return !framesOfType("join").isEmpty(); }));
    // Leaves time for a second join to arrive. The comparison with a list of one then shows that
    // the late success joins exactly once.
    spinFor(50ms);
    EXPECT_EQ(framesOfType("join"), QStringList{R"({"type":"join","conversation_id":42})"});
}

TEST_F(LiveChatDialogTest, AFailedStartKeepsTheDialogWithItsNoticeAndSendsNothing)
{
    answer(startPath, R"({"success":false,"message":"Chat gesperrt"})");
    // Without a conversation there is nothing to join, so the helper must not wait for a
    // connection.
    LiveChatDialog *dialog = open(false);

    EXPECT_EQ(snackbarText(), "Chat gesperrt");
    EXPECT_FALSE(dialog->isLoading());
    EXPECT_FALSE(dialog->conversationId());
    EXPECT_TRUE(dialog->input()->isEnabled());
    EXPECT_EQ(navigator->top(), dialog);

    // Five characters would be enough to mark messages read, and one second is longer than the
    // delay for it. With no conversation id, neither that nor the send may produce a request.
    type(dialog, QStringLiteral("Hallo"));
    dialog->sendMessage();
    timers.advance(1s);
    spinFor(50ms);
    EXPECT_TRUE(requestsTo(sendPath).isEmpty());
    EXPECT_TRUE(requestsTo(markPath).isEmpty());
    EXPECT_TRUE(requestsTo(messagesPath).isEmpty());

    // With no message in the refusal, the dialog falls back on its own sentence. The second dialog
    // opens on top of the first, which is still there.
    answer(startPath, R"({"success":false})");
    LiveChatDialog *second = open(false);
    EXPECT_EQ(snackbarText(), "Fehler beim Starten des Chats");
    EXPECT_FALSE(second->isLoading());
}

TEST_F(LiveChatDialogTest, AFailedHistoryLoadShowsTheNoticeAndKeepsTheList)
{
    answer(messagesPath, R"({"success":false,"message":"Datenbankfehler"})");
    // The helper waits for the connection here too, which shows that a failed history load does
    // not keep the dialog from joining.
    LiveChatDialog *dialog = open();
    EXPECT_EQ(snackbarText(), "Datenbankfehler");
    EXPECT_TRUE(dialog->entries().isEmpty());
}

TEST_F(LiveChatDialogTest, ClosingNeitherLeavesNorDisconnects)
{
    LiveChatDialog *dialog = open();
    bool closed = false;
    QObject::connect(dialog, &LiveChatDialog::closed, [&closed] { closed = true; });

    dialog->closeButton()->click();
    spinFor(50ms);

    EXPECT_TRUE(closed);
    EXPECT_TRUE(framesOfType("leave").isEmpty());
    // The connection belongs to the chat service and outlives the dialog, so closing must neither
    // send a leave frame nor drop the socket.
    EXPECT_TRUE(ChatService::instance().isConnected());
    EXPECT_EQ(chat().openConnectionCount(), 1);
}

TEST_F(LiveChatDialogTest, ClosingDuringASendLeavesNoNoticeAndChangesNothing)
{
    // The answer is a refusal, delayed by 300 ms. That leaves time to close the dialog first, and
    // a dialog still listening would put up a notice.
    backend.setRoute("POST", sendPath, [] {
        FakeResponse response = FakeResponse::json(R"({"success":false})");
        response.delayMs = 300;
        return response;
    }());
    LiveChatDialog *dialog = open();
    type(dialog, QStringLiteral("Hallo"));
    dialog->sendMessage();
    QPointer<LiveChatDialog> guard(dialog);
    dialog->reject();
    ASSERT_TRUE(waitUntil([this] { return requestsTo(sendPath).size() == 1; }));
    // Outlasts the 300 ms delay, so the refusal has come in by the time the absence of a notice is
    // checked.
    spinFor(500ms);
    EXPECT_EQ(snackbarText(), QString());
}

// ---- socket messages

TEST_F(LiveChatDialogTest, SocketMessagesAreShownOnceAndExpiriesHideThemAtOnce)
{
    LiveChatDialog *dialog = open();
    // The history's "7" and the socket's 7 are one message.
    chat().sendToAll(R"({"type":"new_message","conversation_id":42,"message_id":7,)"
                     R"("sender_name":"Eva","sender_role":"admin","message":"Willkommen"})");
    // Staff who share the member's name are still staff.
    chat().sendToAll(R"({"type":"new_message","conversation_id":42,"message_id":9,)"
                     R"("sender_id":3,"sender_name":"Max Muster","sender_role":"admin",)"
                     R"("message":"Hallo Namensvetter"})");
    // The member's own echo (by member number) and another conversation's message are not.
    chat().sendToAll(R"({"type":"new_message","conversation_id":42,"message_id":10,)"
                     R"("sender_mitgliedernummer":"M-1001","sender_name":"Max","message":"x"})");
    // Belongs to conversation 41 while the dialog shows 42, so it has to be ignored.
    chat().sendToAll(R"({"type":"new_message","conversation_id":41,"message_id":11,)"
                     R"("sender_name":"Eva","message":"woanders"})");
    ASSERT_TRUE(waitUntil([dialog] { return dialog->entries().size() >= 3; }));
    // Message 9 ends the wait above, but 10 and 11 were sent after it. Without this pause a
    // wrongly accepted one could arrive after the check.
    spinFor(50ms);
    EXPECT_EQ(ids(dialog), (QStringList{"7", "8", "9"}));

    chat().sendToAll(R"({"type":"message_expired","conversation_id":42,"message_ids":[7]})");
    ASSERT_TRUE(waitUntil([dialog] { return ids(dialog).size() == 2; }));
    // The row stays, with its text and attachments emptied and a deletion time set, so the rows
    // after it keep their indexes. A height of 0 is what takes it off the screen.
    const LiveChatEntry &expired = dialog->entries().at(0);
    EXPECT_FALSE(expired.message);
    EXPECT_TRUE(expired.attachments.isEmpty());
    EXPECT_TRUE(expired.deletedAt);
    EXPECT_EQ(dialog->delegate()->sizeHint({}, dialog->model()->index(0)).height(), 0);
}

// Back after a drop, the chat loads its history again: what support sent meanwhile appears
// once, in order, after what the list holds.
TEST_F(LiveChatDialogTest, AfterADropTheHistoryIsLoadedAgainAndMerged)
{
    LiveChatDialog *dialog = open();
    ASSERT_EQ(ids(dialog), (QStringList{"7", "8"}));
    // Changed after the dialog has loaded once, so 20 and 21 can reach the list by a second load
    // alone. Merging 7, 8, 20, 21 into 7, 8 must give four rows, not six.
    answer(messagesPath, R"({"success":true,"messages":[
        {"id":7,"message":"Willkommen","sender_role":"admin","is_own":false},
        {"id":8,"message":"Danke","is_own":true},
        {"id":20,"message":"Sind Sie noch da?","sender_role":"admin","is_own":false},
        {"id":21,"message":"Wir melden uns.","sender_role":"admin","is_own":false}]})");
    // Counted before the drop, so that the later check for one more load is independent of how
    // many came before.
    const qsizetype loads = requestsTo(messagesPath).size();
    chat().dropAll();
    // The client has to notice the drop first. Advancing the timers earlier could pass the time
    // before the reconnection is scheduled.
    ASSERT_TRUE(waitUntil([dialog] { return !dialog->isConnected(); }));
    // The first reconnection waits a whole step at most.
    timers.advance(ChatService::firstReconnectStep);
    ASSERT_TRUE(waitUntil([dialog] { return dialog->isConnected(); }));
    ASSERT_TRUE(waitUntil([dialog] { return dialog->entries().size() == 4; }));
    spinFor(50ms);
    EXPECT_EQ(requestsTo(messagesPath).size(), loads + 1);
    EXPECT_EQ(ids(dialog), (QStringList{"7", "8", "20", "21"}));
    EXPECT_EQ(dialog->entries().at(2).message, QStringLiteral("Sind Sie noch da?"));
    // The socket's copy of a merged message is not shown twice.
    chat().sendToAll(R"({"type":"new_message","conversation_id":42,"message_id":21,)"
                     R"("sender_name":"Eva","sender_role":"admin","message":"Wir melden uns."})");
    spinFor(50ms);
    EXPECT_EQ(dialog->entries().size(), 4);
}

TEST_F(LiveChatDialogTest, ReceiptsSetReadAtOnceAndCopyOnlyGivenExpiries)
{
    // Each message covers one rule: 1 already has a read time, 2 already has an expiry, and 3 gets
    // a mere delivered receipt.
    answer(messagesPath, R"({"success":true,"messages":[
        {"id":1,"message":"a","is_own":true,"status":"sent","read_at":"2025-03-01T09:00:00"},
        {"id":2,"message":"b","is_own":true,"status":"sent","expires_at":"2025-03-01T11:00:00"},
        {"id":3,"message":"c","is_own":true,"status":"sent"}]})");
    LiveChatDialog *dialog = open();
    chat().sendToAll(R"({"type":"read_receipt","conversation_id":42,"message_ids":[3],)"
                     R"("status":"delivered"})");
    chat().sendToAll(R"({"type":"read_receipt","conversation_id":42,"message_ids":[1,2],)"
                     R"("status":"read","expires":{"1":"2025-03-01T10:05:00","2":null}})");
    // The read receipt was sent after the delivered one on the same socket, so once its effect
    // shows, the earlier receipt has been handled as well.
    ASSERT_TRUE(
        waitUntil([dialog] { return dialog->entries().at(1).status == QStringLiteral("read"); }));
    const QList<LiveChatEntry> &list = dialog->entries();
    // The time from the history is kept, as a message already read is not given a later read time.
    EXPECT_EQ(list[0].readAt->text, "2025-03-01T09:00:00");
    EXPECT_EQ(list[0].expiresAt->text, "2025-03-01T10:05:00");
    EXPECT_TRUE(list[0].isRead);
    // A null in the receipt's expires means nothing was given: message 2 keeps 11:00, while
    // message 1 took over 10:05.
    EXPECT_EQ(list[1].expiresAt->text, "2025-03-01T11:00:00");
    // The receipt names no read time, so the dialog fills one in itself.
    EXPECT_TRUE(list[1].readAt && list[1].readAt->time);
    EXPECT_EQ(list[2].status, QStringLiteral("delivered"));
    EXPECT_FALSE(list[2].isRead);
}

TEST_F(LiveChatDialogTest, TypingNoticesShowForThreeSecondsAfterTheLast)
{
    LiveChatDialog *dialog = open();
    chat().sendToAll(R"({"type":"typing","user_name":"Eva"})");
    ASSERT_TRUE(waitUntil([dialog] { return dialog->typingName().has_value(); }));
    EXPECT_EQ(dialog->typingLabel()->text(), "Eva tippt...");
    // The timing runs as follows: a notice at 0 s, another at 2 s, a check at 4 s, which is 2 s
    // after the last and still shown, and a check at 5 s, which is 3 s after it and gone. Had the
    // second notice not restarted the delay, the name would vanish at 3 s.
    timers.advance(2s);
    chat().sendToAll(R"({"type":"typing","user_name":"Eva"})");
    // The name is already set, so there is no change to wait for; the pause lets the second notice
    // arrive before time moves on.
    spinFor(100ms);
    timers.advance(2s);
    EXPECT_TRUE(dialog->typingName().has_value());
    timers.advance(1s);
    EXPECT_FALSE(dialog->typingName().has_value());
    EXPECT_TRUE(dialog->typingRow()->isHidden());
}

// ---- typing, marking read, sending

TEST_F(LiveChatDialogTest, TypingSendsNoticesAndMarksReadOnlyFromTheSecondCharacter)
{
    LiveChatDialog *dialog = open();
    type(dialog, QStringLiteral("a"));
    ASSERT_TRUE(waitUntil([this] { return framesOfType("typing").size() == 1; }));
    // Twice the delay that marks messages read, so a request caused by the first character would
    // have gone out by now.
    timers.advance(1s);
    spinFor(50ms);
    EXPECT_TRUE(requestsTo(markPath).isEmpty());

    type(dialog, QStringLiteral("b"));
    ASSERT_TRUE(waitUntil([this] { return framesOfType("typing").size() == 2; }));
    // The request is due 500 ms after the second character: at 400 ms there must be none, and the
    // next 100 ms bring it.
    timers.advance(400ms);
    spinFor(30ms);
    EXPECT_TRUE(requestsTo(markPath).isEmpty());
    timers.advance(100ms);
    ASSERT_TRUE(waitUntil([this] { return requestsTo(markPath).size() == 1; }));
    // Names message 7 alone, because 8 is the member's own.
    const Map mark = bodyOf(requestsTo(markPath).value(0));
    EXPECT_EQ(mark, Map::parse(R"({"conversation_id":42,"mitgliedernummer":"M-1001",)"
                               R"("status":"read","message_ids":[7]})"));
    // The receipt frame tells the other side what the request has stored, and the local entry
    // turns to read as well.
    ASSERT_TRUE(waitUntil([this] { return framesOfType("read_receipt").size() == 1; }));
    EXPECT_EQ(dialog->entries().at(0).status, QStringLiteral("read"));
    EXPECT_TRUE(dialog->entries().at(0).isRead);
}

TEST_F(LiveChatDialogTest, ATextGoesToSendOnlyAndShowsOnce)
{
    answer(sendPath, R"({"success":true})");
    LiveChatDialog *dialog = open();
    // The blanks at both ends are there to be trimmed: "  Hallo " must be sent and shown as
    // "Hallo".
    type(dialog, QStringLiteral("  Hallo "));
    QTest::keyClick(dialog->input(), Qt::Key_Return);
    // A second press while the first is on its way does nothing.
    dialog->sendMessage();
    ASSERT_TRUE(waitUntil([dialog] { return dialog->entries().size() == 3; }));
    EXPECT_EQ(requestsTo(sendPath).size(), 1);
    EXPECT_EQ(bodyOf(requestsTo(sendPath).value(0)),
              Map::parse(R"({"conversation_id":42,"mitgliedernummer":"M-1001",)"
                         R"("message":"Hallo"})"));
    const LiveChatEntry &own = dialog->entries().last();
    EXPECT_EQ(own.message, QStringLiteral("Hallo"));
    EXPECT_TRUE(own.isOwn);
    EXPECT_EQ(own.senderName, QStringLiteral("Max Muster"));
    // The send answer holds no message id, so the entry has none. Dropping the server's echo
    // therefore cannot rest on a matching id and has to go by the member number.
    EXPECT_FALSE(own.id);
    EXPECT_TRUE(dialog->input()->text().isEmpty());
    // The server's broadcast of it comes back as the member's own and is dropped.
    chat().sendToAll(R"({"type":"new_message","conversation_id":42,"message_id":12,)"
                     R"("sender_mitgliedernummer":"M-1001","sender_name":"Max Muster",)"
                     R"("message":"Hallo"})");
    spinFor(100ms);
    EXPECT_EQ(dialog->entries().size(), 3);
    // A text goes out by the HTTP request alone. An upload differs here: it is also announced with
    // a message frame.
    EXPECT_TRUE(framesOfType("message").isEmpty());
}

TEST_F(LiveChatDialogTest, ARefusedSendShowsTheNoticeAndPutsTheTextBack)
{
    answer(sendPath, R"({"success":false,"message":"Zu lang"})");
    LiveChatDialog *dialog = open();
    type(dialog, QStringLiteral("Hallo"));
    dialog->sendMessage();
    ASSERT_TRUE(waitUntil([dialog] { return !dialog->isSending(); }));
    EXPECT_EQ(snackbarText(), "Zu lang");
    EXPECT_EQ(dialog->input()->text(), "Hallo");
    // Still the two messages of the history, so a refused text leaves no entry behind.
    EXPECT_EQ(dialog->entries().size(), 2);
}

// ---- reactions

class LiveChatReactionTest : public LiveChatDialogTest
{
protected:
    // Opens the picker on the first message and picks with `choose`.
    void pick(LiveChatDialog *dialog, const std::function<void(EmotionPicker *)> &choose)
    {
        // Row 0 is message 7 in the default history. The picker is a popup and may take a turn of
        // the event loop to appear, hence the wait.
        dialog->openReactionPicker(0, QPoint(100, 100));
        EmotionPicker *popup = nullptr;
        ASSERT_TRUE(waitUntil([&popup] {
            popup = qobject_cast<EmotionPicker *>(QApplication::activePopupWidget());
            return popup != nullptr;
        }));
        // Runs while the popup is open. A failed ASSERT above leaves this helper but not the
        // calling test, which then goes on without a pick.
        choose(popup);
    }
};

TEST_F(LiveChatReactionTest, AReactionShowsAtOnceIsStoredAndAnnounced)
{
    answer(reactPath, R"({"success":true})");
    LiveChatDialog *dialog = open();
    pick(dialog, [](EmotionPicker *popup) {
        // There is nothing to remove while the message has no reaction. Once one is set, the
        // button exists, as the second pick shows.
        EXPECT_EQ(popup->removeButton(), nullptr);
        popup->emotionButtons().at(3)->click();
    });
    ASSERT_TRUE(waitUntil([dialog] { return dialog->entries().at(0).reaction.has_value(); }));
    EXPECT_EQ(dialog->entries().at(0).reaction, QStringLiteral("thanks"));
    ASSERT_TRUE(waitUntil([this] { return framesOfType("reaction_update").size() == 1; }));
    // The request stores the reaction and the reaction_update frame announces it; both are
    // expected for a single pick.
    EXPECT_EQ(bodyOf(requestsTo(reactPath).value(0)),
              Map::parse(R"({"conversation_id":42,"message_id":7,"mitgliedernummer":"M-1001",)"
                         R"("reaction":"thanks"})"));

    // Removing sends the empty text both ways.
    pick(dialog, [](EmotionPicker *popup) {
        ASSERT_NE(popup->removeButton(), nullptr);
        popup->removeButton()->click();
    });
    ASSERT_TRUE(waitUntil([this] { return framesOfType("reaction_update").size() == 2; }));
    EXPECT_FALSE(dialog->entries().at(0).reaction);
    EXPECT_EQ(bodyOf(requestsTo(reactPath).value(1))["reaction"], "");
}

TEST_F(LiveChatReactionTest, ARefusedReactionRestoresTheBadgeAndSendsNoFrame)
{
    // The message starts with a reaction, so the refusal has an earlier value to go back to and
    // not just an empty badge.
    answer(messagesPath, R"({"success":true,"messages":[{"id":7,"message":"Hi",)"
                         R"("sender_role":"admin","reaction":"love"}]})");
    answer(reactPath, R"({"success":false})");
    LiveChatDialog *dialog = open();
    pick(dialog, [](EmotionPicker *popup) { popup->emotionButtons().at(5)->click(); });
    ASSERT_TRUE(waitUntil([this] { return requestsTo(reactPath).size() == 1; }));
    // The request has been recorded, but its refusal may still be on the way. The pause lets it
    // arrive and the badge be restored.
    spinFor(100ms);
    EXPECT_EQ(dialog->entries().at(0).reaction, QStringLiteral("love"));
    EXPECT_TRUE(framesOfType("reaction_update").isEmpty());
}

TEST_F(LiveChatReactionTest, SocketUpdatesApplyAndTheLastOneWins)
{
    LiveChatDialog *dialog = open();
    chat().sendToAll(R"({"type":"reaction_update","conversation_id":42,"message_id":8,)"
                     R"("reaction":"love"})");
    chat().sendToAll(R"({"type":"reaction_update","conversation_id":42,"message_id":8,)"
                     R"("reaction":"sad"})");
    // Same message id, other conversation: if the conversation were not checked, message 8 would
    // end as "angry" instead of "sad".
    chat().sendToAll(R"({"type":"reaction_update","conversation_id":41,"message_id":8,)"
                     R"("reaction":"angry"})");
    chat().sendToAll(R"({"type":"reaction_update","conversation_id":42,"message_id":7,)"
                     R"("reaction":"LOVE"})");
    // The update for message 7 was sent last, so its arrival shows that the three for message 8
    // have been received before it.
    ASSERT_TRUE(waitUntil([dialog] { return dialog->entries().at(0).reaction.has_value(); }));
    spinFor(50ms);
    EXPECT_EQ(dialog->entries().at(1).reaction, QStringLiteral("sad"));
    // An unknown key is kept but shows as no reaction.
    EXPECT_EQ(dialog->entries().at(0).reaction, QStringLiteral("LOVE"));
    EXPECT_FALSE(emotionFromKey(QStringLiteral("LOVE")));
}

// ---- attachments

TEST_F(LiveChatDialogTest, APickUploadsTheFirstFiveWithTheBearerTokenAndAppendsTheEntry)
{
    // The new message's fields sit under data here, and they supply the entry's id, time and
    // attachments.
    answer(uploadPath,
           R"({"success":true,"data":{"message_id":55,"created_at":"2025-03-01 10:00:00",)"
           R"("attachments":[{"id":1,"filename":"a.pdf","size":10,"extension":"pdf"}]}})");
    LiveChatDialog *dialog = open();
    QStringList seven;
    for (int i = 1; i <= 7; ++i)
        seven << writeFile(QStringLiteral("f%1.pdf").arg(i), 10);
    // The outer list holds one answer per pick, the inner one the chosen paths. One pick thus
    // returns seven files, two more than an upload takes.
    filePicker->answers = {seven};

    // The button opens a sheet on the navigator, and its documents entry starts the file picker.
    // The sheet is therefore looked up as the navigator's top page.
    dialog->attachButton()->click();
    auto *sheet = qobject_cast<ChatAttachmentSheet *>(navigator->top());
    ASSERT_NE(sheet, nullptr);
    sheet->documentsEntry()->click();

    ASSERT_TRUE(waitUntil([dialog] { return dialog->entries().size() == 3; }));
    ASSERT_EQ(filePicker->requests.size(), 1);
    EXPECT_TRUE(filePicker->requests[0].multiple);
    EXPECT_EQ(filePicker->requests[0].extensions, LiveChatDialog::attachmentExtensions());
    const RecordedRequest upload = requestsTo(uploadPath).value(0);
    EXPECT_EQ(upload.header("Authorization"), "Bearer at-1");
    // Counts the form parts: f1.pdf to f5.pdf are sent, and the last two are left out.
    EXPECT_EQ(upload.body.count("name=\"files[]\""), 5);
    // The input was empty, so the form leaves the message part out altogether.
    EXPECT_FALSE(upload.body.contains("name=\"message\""));
    const LiveChatEntry &own = dialog->entries().last();
    EXPECT_EQ(own.id, 55);
    // Present but empty, unlike an expired message, whose text is missing.
    EXPECT_EQ(own.message, QString());
    EXPECT_EQ(own.status, QStringLiteral("sent"));
    EXPECT_EQ(own.attachments.size(), 1);
    EXPECT_EQ(own.createdAt->text, QStringLiteral("2025-03-01 10:00:00"));
    EXPECT_TRUE(dialog->selectedFiles().isEmpty());
    ASSERT_TRUE(waitUntil([this] { return framesOfType("message").size() == 1; }));
    // A message without text is announced with this placeholder.
    EXPECT_TRUE(framesOfType("message").value(0).contains("[Dateien]"));
}

TEST_F(LiveChatDialogTest, FiftyMegabytesUploadAndOneByteMoreIsRefused)
{
    answer(uploadPath, R"({"success":false,"message":"Speicher voll"})");
    LiveChatDialog *dialog = open();
    // The limit of 50 * 1024 * 1024 = 52428800 bytes applies to the sum of a pick. With 5 more
    // bytes this file gives 52428801 and is refused; with 4 it gives exactly 52428800 and is
    // uploaded.
    const QString big = writeFile(QStringLiteral("big.pdf"), 52428800 - 4);
    const QString four = writeFile(QStringLiteral("four.txt"), 4);
    const QString five = writeFile(QStringLiteral("five.txt"), 5);

    filePicker->answers = {{big, five}};
    dialog->pickFiles();
    ASSERT_TRUE(waitUntil([this] { return !snackbarText().isEmpty(); }));
    EXPECT_EQ(snackbarText(), "Max: 50 MB");
    EXPECT_TRUE(requestsTo(uploadPath).isEmpty());
    // The whole pick is dropped, including the file that would have fitted on its own.
    EXPECT_TRUE(dialog->selectedFiles().isEmpty());

    filePicker->answers = {{big, four}};
    dialog->pickFiles();
    // Fifty megabytes over loopback TLS take a while on a busy machine.
    ASSERT_TRUE(waitUntil([this] { return requestsTo(uploadPath).size() == 1; }, 90s));
    ASSERT_TRUE(waitUntil([dialog] { return !dialog->isUploading(); }, 30s));
    // A failed upload keeps the chips.
    EXPECT_EQ(snackbarText(), "Speicher voll");
    EXPECT_EQ(dialog->selectedFiles(), (QStringList{big, four}));
    EXPECT_TRUE(dialog->chipsRow()->isVisibleTo(dialog));
}

TEST_F(LiveChatDialogTest, DownloadsGetSafeNamesInThePrivateFolderOnly)
{
    LiveChatDialog *dialog = open();
    const QString folder = DownloadFiles::privateFolder();
    struct Case
    {
        QByteArray filename;
        QString expected;
    };
    // The order of the cases matters, as the files stay in the folder from one case to the next.
    // Both ".." and the empty name fall back to "download", so the second becomes "download (1)",
    // and "bescheid.pdf" meets the file left by "../../bescheid.pdf".
    const QList<Case> cases = {
        {"../x;touch y;.desktop", QStringLiteral("x;touch y;.desktop")},
        {"..", QStringLiteral("download")},
        {"", QStringLiteral("download (1)")},
        {"../../bescheid.pdf", QStringLiteral("bescheid.pdf")},
        {"a..b.pdf", QStringLiteral("ab.pdf")},
        {"bescheid.pdf", QStringLiteral("bescheid (1).pdf")},
    };
    for (const Case &c : cases) {
        answer(downloadPath,
               R"({"success":true,"content":"SGFsbG8=","filename":")" + c.filename + R"("})");
        // Emptied for each case, or the wait below would end at once on the file opened before.
        viewer.opened.clear();
        // The id is text here, as in the history; the request must carry it as the number 12,
        // which is checked after the loop.
        Map attachment = {{"id", "12"}, {"filename", "x"}};
        dialog->model()->append(
            LiveChatEntry::fromHistory(Map{{"id", 99},
                                           {"is_own", false},
                                           {"message", "m"},
                                           {"attachments", Map::array({attachment})}}));
        // The row just appended is the last one. Addressing it by row count avoids the id 99,
        // which is the same in all six cases.
        dialog->downloadAttachment(dialog->model()->rowCount() - 1, 0);
        ASSERT_TRUE(waitUntil([&] { return !viewer.opened.isEmpty(); })) << c.filename.constData();
        // The viewer fake records an entry as the path, then " as ", then more text; the part in
        // front is the path.
        const QString path = viewer.opened.value(0).section(QStringLiteral(" as "), 0, 0);
        EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(folder).absolutePath());
        EXPECT_EQ(QFileInfo(path).fileName(), c.expected) << c.filename.constData();
        struct stat info
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        // The mask removes the file type bits. What is left must be read and write for the owner
        // and nothing for group or others.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    EXPECT_EQ(bodyOf(requestsTo(downloadPath).value(0))["attachment_id"], 12);
    // A file named y would mean that the ";touch y;" in the first name had been run as a command
    // instead of being kept as part of a file name.
    EXPECT_FALSE(QFileInfo::exists(dirs->home() + QStringLiteral("/y")));
}

// ---- failures on the way

// A call that breaks off on the way is said once, with the sentence for its kind: the chat's own
// console line and the classifier's entry are logged, and what the member typed stays.
TEST_F(LiveChatDialogTest, ACallThatBreaksOffIsSaidWithTheSentenceForItsKind)
{
    const QString sentence =
        userFriendlyErrorText(UserFriendlyErrorKey::errorServer, catalogue->texts());
    FakeResponse dropped;
    // Breaks the connection off without an answer, which is a different path from a refusal with
    // success set to false.
    dropped.drop = true;
    struct Case
    {
        const char *path;
        const char *logged;
    };
    for (const Case &c : {Case{startPath, "LiveChat: _initChat exception: "},
                          Case{messagesPath, "LiveChat: _loadMessages exception: "},
                          Case{sendPath, "LiveChat: _sendMessage exception: "}}) {
        SCOPED_TRACE(c.path);
        const qsizetype logged = LoggerService::instance().buffer().size();
        backend.setRoute("POST", QString::fromLatin1(c.path), dropped);
        // Not waiting for the connection, since in the first case the start itself breaks off and
        // there is no conversation to join.
        LiveChatDialog *dialog = open(false);
        // Compares the pointers and not the texts, which works because the case holds the very
        // pointer sendPath.
        if (c.path == sendPath) {
            type(dialog, QStringLiteral("Hallo"));
            dialog->sendMessage();
            ASSERT_TRUE(waitUntil([dialog] { return !dialog->isSending(); }));
            EXPECT_EQ(dialog->input()->text(), QStringLiteral("Hallo"));
        }
        ASSERT_TRUE(waitUntil([this] { return !snackbarText().isEmpty(); }));
        const QStringList errors = chatErrorsSince(logged);
        // Exactly two entries, the chat's console line first and the classifier's after it.
        ASSERT_EQ(errors.size(), 2) << errors.join('\n').toStdString();
        EXPECT_TRUE(errors[0].startsWith(QLatin1String(c.logged))) << errors[0].toStdString();
        // The classifier's entry is the failure's raw text, which the console line ends with.
        EXPECT_EQ(QLatin1String(c.logged) + errors[1], errors[0]);
        EXPECT_EQ(snackbarText(), sentence) << snackbarText().toStdString();
        dialog->reject();
        // The next case waits for a notice to appear and would otherwise find this one.
        navigator->snackbar()->dismiss();
        // Puts the route back to a working answer. For the start path this one lacks a
        // conversation id, so the proper start answer has to be set after it.
        answer(c.path, R"({"success":true,"messages":[]})");
        answer(startPath, R"({"success":true,"conversation_id":"42"})");
    }
}

// A pick that fails says so and uploads nothing, whether no picker is there or it broke.
TEST_F(LiveChatDialogTest, AFailedPickIsSaidAndUploadsNothing)
{
    LiveChatDialog *dialog = open();
    struct Case
    {
        bool registered;
        const char *logged;
    };
    // The picker is taken away, and put back to fail, while the same dialog stays open, so the
    // dialog must look it up at the time of the pick.
    for (const Case &c :
         {Case{false, "LiveChat: File picker error: platform facility not registered: file picker"},
          Case{true, "LiveChat: File picker error: the dialog broke"}}) {
        SCOPED_TRACE(c.logged);
        const qsizetype logged = LoggerService::instance().buffer().size();
        if (c.registered) {
            PlatformRegistry::instance().set<FilePicker>(filePicker);
            filePicker->failWith = QStringLiteral("the dialog broke");
        } else {
            PlatformRegistry::instance().remove<FilePicker>();
        }
        dialog->pickFiles();
        ASSERT_TRUE(waitUntil([this] { return !snackbarText().isEmpty(); }));
        EXPECT_EQ(snackbarText(), QStringLiteral("Fehler beim Auswählen der Dateien"));
        // One entry per failed pick, not two as for a call that breaks off: the picker's failure
        // does not go through the classifier's log.
        EXPECT_EQ(chatErrorsSince(logged), QStringList{QString::fromUtf8(c.logged)});
        navigator->snackbar()->dismiss();
    }
    EXPECT_TRUE(dialog->selectedFiles().isEmpty());
    EXPECT_TRUE(requestsTo(uploadPath).isEmpty());
}

// A download that cannot be shown says why: the server's refusal as it gave it, a file without
// its data, or the sentence for a failure (logged with the chat's console line), and opens
// nothing.
TEST_F(LiveChatDialogTest, AFailedDownloadIsSaidAndOpensNothing)
{
    LiveChatDialog *dialog = open();
    const QString unexpected =
        userFriendlyErrorText(UserFriendlyErrorKey::errorUnexpected, catalogue->texts());
    struct Case
    {
        QByteArray answer;
        const char *id;
        QString shown;
        // Also the text the viewer fake fails with in the last case, so the expected log and its
        // cause cannot drift apart.
        const char *logged; // the console line's failure; nothing for what the server said
        bool viewerFails = false;
    };
    // The cases follow the download's steps: refusal, missing data, decoding, id, viewer. The same
    // undecodable content gives two results: without a filename the answer counts as incomplete,
    // and with one the decoding is tried and fails.
    const QList<Case> cases = {
        {R"({"success":false,"message":"Gesperrt"})", "12", QStringLiteral("Gesperrt"), nullptr},
        {R"({"success":false})", "12", QStringLiteral("Fehler beim Herunterladen"), nullptr},
        {R"({"success":true,"filename":"a.txt"})", "12",
         QStringLiteral("Datei konnte nicht geladen werden"), nullptr},
        {R"({"success":true,"content":"%%%"})", "12",
         QStringLiteral("Datei konnte nicht geladen werden"), nullptr},
        {R"({"success":true,"content":"%%%","filename":"a.txt"})", "12", unexpected,
         "FormatException: the attachment is not Base64"},
        {R"({"success":true})", "zwölf", unexpected, "the attachment id is no number"},
        {R"({"success":true,"content":"SGFsbG8=","filename":"a.txt"})", "12", unexpected,
         "the viewer broke", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer.constData());
        const qsizetype logged = LoggerService::instance().buffer().size();
        const qsizetype asked = requestsTo(downloadPath).size();
        answer(downloadPath, c.answer);
        // The viewer is shared by the cases, so a failure set for one must not carry over to the
        // next.
        viewer.failWith.reset();
        if (c.viewerFails)
            viewer.failWith = QString::fromUtf8(c.logged);
        Map attachment = {{"id", c.id}, {"filename", "x"}};
        dialog->model()->append(LiveChatEntry::fromHistory(
            Map{{"id", 99}, {"is_own", false}, {"attachments", Map::array({attachment})}}));
        dialog->downloadAttachment(dialog->model()->rowCount() - 1, 0);
        ASSERT_TRUE(waitUntil([this] { return !snackbarText().isEmpty(); }));
        EXPECT_EQ(snackbarText(), c.shown);
        EXPECT_TRUE(viewer.opened.isEmpty());
        const QStringList errors = chatErrorsSince(logged);
        // A null marks what the server's answer already explains: it is shown but not logged as an
        // error. A real failure is logged twice, with the console prefix and then as its bare
        // text.
        if (c.logged) {
            const QString failure = QString::fromUtf8(c.logged);
            EXPECT_EQ(errors, (QStringList{QStringLiteral("LiveChat: Download error: ") + failure,
                                           failure}));
        } else {
            EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        }
        // An id that is no number is not asked for.
        EXPECT_EQ(requestsTo(downloadPath).size(), asked + (QByteArray(c.id) == "12" ? 1 : 0));
        // Clears the notice so that the next case waits for its own and does not compare against
        // this one.
        navigator->snackbar()->dismiss();
    }
}
