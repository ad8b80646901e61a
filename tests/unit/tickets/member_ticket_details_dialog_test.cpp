#include "ticket_backend_fixture.h"

#include "services/platform/platform_registry.h"
#include "support/fake_file_picker.h"
#include "support/fake_launcher.h"
#include "support/manual_timers.h"
#include "support/navigator_window.h"
#include "support/scoped_catalogue.h"
#include "utils/clock.h"
#include "widgets/kit/load_state_view.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/kit/snackbar.h"
#include "widgets/kit/still_shown.h"
#include "widgets/tickets/member_ticket_details_dialog.h"
#include "widgets/tickets/show_ticket_details_dialog.h"
#include "widgets/tickets/ticket_attachment_row.h"
#include "widgets/tickets/ticket_comment_bubble.h"
#include "widgets/tickets/ticket_comments_tab.h"
#include "widgets/tickets/ticket_details_header.h"
#include "widgets/tickets/ticket_details_tab.h"
#include "widgets/tickets/ticket_documents_tab.h"
#include "widgets/tickets/ticket_file_type.h"
#include "widgets/tickets/ticket_relative_time.h"
#include "widgets/tickets/ticket_reply_field.h"
#include "widgets/tickets/ticket_tab_bar.h"
#include "widgets/tickets/ticket_upload_box.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

const QDateTime ticketNow(QDate(2025, 3, 10), QTime(12, 0));

Ticket ticketForDetails(const char *status = "in_progress")
{
    Ticket ticket;
    ticket.id = 42;
    ticket.subject = QStringLiteral("Beitrag doppelt");
    ticket.message = QStringLiteral("Bitte prüfen.");
    ticket.status = QString::fromLatin1(status);
    ticket.priority = QStringLiteral("high");
    ticket.createdAt = ticketNow.addSecs(-3 * 3600);
    return ticket;
}

QByteArray commentsAnswer(const QByteArray &comments, const QByteArray &attachments = "[]",
                          const QByteArray &translation = "null")
{
    return R"({"success":true,"comments":)" + comments + R"(,"attachments":)" + attachments
           + R"(,"ticket_translation":)" + translation + "}";
}

QByteArray commentJson(int id, const char *role, const char *text, bool translated = false,
                       const char *original = nullptr)
{
    QByteArray json = R"({"id":)" + QByteArray::number(id) + R"(,"user_name":"U)"
                      + QByteArray::number(id) + R"(","user_role":")" + role + R"(","comment":")"
                      + text + R"(","created_at":"2025-03-10 11:00:00")";
    if (translated)
        json += R"(,"is_translated":true)";
    if (original)
        json += QByteArray(R"(,"original_comment":")") + original + '"';
    return json + "}";
}

} // namespace

class MemberTicketDetailsDialogTest : public TicketBackendFixture
{
protected:
    void SetUp() override
    {
        TicketBackendFixture::SetUp();
        Clock::setFixed(ticketNow);
        catalogue.emplace();
        PlatformRegistry::instance().set<Launcher>(launcher);
        PlatformRegistry::instance().set<FilePicker>(picker);
        launcher->launchableSchemes = {QStringLiteral("https")};
        navigator = showNavigator(window, {800, 600}, new Page());
        ASSERT_TRUE(files.isValid());
    }

    void TearDown() override
    {
        delete navigator;
        PlatformRegistry::instance().remove<Launcher>();
        PlatformRegistry::instance().remove<FilePicker>();
        catalogue.reset();
        Clock::reset();
        TicketBackendFixture::TearDown();
    }

    // Opens the page as the dashboard does and waits for its comments.
    MemberTicketDetailsDialog *open(const QByteArray &answer, Ticket ticket = ticketForDetails())
    {
        backend.setRoute("POST", commentsPath, FakeResponse::json(answer));
        opening =
            showTicketDetailsDialog(navigator->top(), std::move(ticket), QStringLiteral("M12345"));
        auto *page = qobject_cast<MemberTicketDetailsDialog *>(navigator->top());
        EXPECT_NE(page, nullptr);
        if (page) {
            EXPECT_TRUE(waitUntil([page] { return !page->isLoading(); }));
        }
        return page;
    }

    QString snackbarText() const { return navigator->snackbar()->text(); }

    QString writeFile(const QString &name, const QByteArray &bytes = "data")
    {
        QFile file(files.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    ManualTimers timers;
    std::optional<ScopedCatalogue> catalogue;
    std::shared_ptr<FakeLauncher> launcher = std::make_shared<FakeLauncher>();
    std::shared_ptr<FakeFilePicker> picker = std::make_shared<FakeFilePicker>();
    QTemporaryDir files;
    QWidget window;
    Navigator *navigator = nullptr;
    std::optional<QCoro::Task<bool>> opening;
};

TEST_F(MemberTicketDetailsDialogTest, TheTitleNamesTheTicketInItsStatusColour)
{
    struct Case
    {
        const char *status;
        const char *label;
        QColor color;
    };
    const QList<Case> cases = {{"done", "Erledigt", QColor(0x4C, 0xAF, 0x50)},
                               {"open", "Offen", QColor(0xFF, 0x98, 0x00)},
                               {"closed", "closed", QColor(0x9E, 0x9E, 0x9E)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        TicketDetailsHeader header(ticketForDetails(c.status));
        EXPECT_EQ(header.titleText(), QStringLiteral("Ticket #42"));
        EXPECT_EQ(header.statusText(), QString::fromUtf8(c.label));
        QColor tint = c.color;
        tint.setAlpha(50);
        EXPECT_EQ(header.tint(), tint);
        EXPECT_EQ(header.tabBar()->tabText(0), QStringLiteral("Kommentare"));
        EXPECT_EQ(header.tabBar()->tabText(1), QStringLiteral("Dokumente"));
        EXPECT_EQ(header.tabBar()->tabText(2), QStringLiteral("Details"));
    }
}

TEST_F(MemberTicketDetailsDialogTest, StaffCommentsSitAtTheStartAndTheMembersAtTheEnd)
{
    auto *page = open(commentsAnswer(
        "[" + commentJson(1, "kassierer", "Hallo") + "," + commentJson(2, "mitglied", "Danke") + ","
        + commentJson(3, "", "Noch da?") + "," + commentJson(4, "Kassierer", "Gross") + "]"));
    ASSERT_NE(page, nullptr);
    const QList<TicketCommentBubble *> bubbles = page->commentsTab()->bubbles();
    ASSERT_EQ(bubbles.size(), 4);
    const QList<bool> staff = {true, false, false, false};
    for (int i = 0; i < bubbles.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bubbles[i]->isStaff(), staff[i]);
        const QRect bubble = bubbles[i]->bubble()->geometry();
        if (staff[i]) {
            EXPECT_LT(bubble.left(), bubbles[i]->width() / 4);
        } else {
            EXPECT_GT(bubble.right(), bubbles[i]->width() * 3 / 4);
        }
        EXPECT_LE(bubble.width(), int(page->commentsTab()->width() * 0.75) + 1);
    }
    EXPECT_EQ(bubbles[0]->timeText(), QStringLiteral("vor 1 Std"));
}

TEST_F(MemberTicketDetailsDialogTest, ATranslatedCommentSwitchesOnEveryTap)
{
    auto *page =
        open(commentsAnswer("[" + commentJson(1, "vorsitzer", "Hello", true, "Hallo") + ","
                            + commentJson(2, "vorsitzer", "Only translation", true) + ","
                            + commentJson(3, "vorsitzer", "Plain", false, "Ignored") + "]"));
    ASSERT_NE(page, nullptr);
    const QList<TicketCommentBubble *> bubbles = page->commentsTab()->bubbles();
    ASSERT_EQ(bubbles.size(), 3);
    const auto tap = [](TicketCommentBubble *bubble) {
        QTest::mouseClick(bubble, Qt::LeftButton, {}, bubble->bubble()->geometry().center());
    };

    EXPECT_EQ(bubbles[0]->shownText(), QStringLiteral("Hello"));
    EXPECT_EQ(bubbles[0]->hintText(), QStringLiteral("Übersetzt · Tippen für Original"));
    tap(bubbles[0]);
    EXPECT_EQ(bubbles[0]->shownText(), QStringLiteral("Hallo"));
    EXPECT_EQ(bubbles[0]->hintText(), QStringLiteral("Originaltext · Tippen für Übersetzung"));
    tap(bubbles[0]);
    EXPECT_EQ(bubbles[0]->shownText(), QStringLiteral("Hello"));

    // Without an original the comment reads the same either way.
    tap(bubbles[1]);
    EXPECT_EQ(bubbles[1]->shownText(), QStringLiteral("Only translation"));
    EXPECT_EQ(bubbles[1]->hintText(), QStringLiteral("Originaltext · Tippen für Übersetzung"));

    // An untranslated comment has no hint and ignores taps.
    tap(bubbles[2]);
    EXPECT_EQ(bubbles[2]->shownText(), QStringLiteral("Plain"));
    EXPECT_EQ(bubbles[2]->hintText(), QString());
}

TEST_F(MemberTicketDetailsDialogTest, ARepliesIsSentTrimmedAndAppendedFromTheAnswer)
{
    auto *page = open(commentsAnswer("[" + commentJson(1, "kassierer", "Hallo") + "]"));
    ASSERT_NE(page, nullptr);
    TicketCommentsTab *tab = page->commentsTab();

    // A blank reply sends nothing and shows nothing.
    tab->replyField()->setPlainText(QStringLiteral("   \n  "));
    QTest::mouseClick(tab->sendButton(), Qt::LeftButton);
    spinFor(100ms);
    EXPECT_TRUE(requestsTo(addPath).isEmpty());
    EXPECT_FALSE(navigator->snackbar()->isShowing());

    // A failed reply keeps the text.
    backend.enqueue("POST", addPath, FakeResponse::json(R"({"success":false})"));
    tab->replyField()->setPlainText(QStringLiteral("  Hallo  "));
    QTest::mouseClick(tab->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return navigator->snackbar()->isShowing(); }));
    EXPECT_EQ(snackbarText(), QStringLiteral("Fehler beim Senden"));
    EXPECT_EQ(navigator->snackbar()->kind(), Snackbar::Kind::Error);
    EXPECT_EQ(tab->replyField()->text(), QStringLiteral("  Hallo  "));
    EXPECT_EQ(tab->bubbles().size(), 1);

    // 201 with the stored comment: appended, field emptied.
    navigator->snackbar()->dismiss();
    FakeResponse stored = FakeResponse::json(
        R"({"success":true,"comment":{"id":9,"user_name":"Max","user_role":"mitglied",)"
        R"("comment":"Hallo","created_at":"2025-03-10 12:00:00"}})",
        201);
    stored.delayMs = 300;
    backend.enqueue("POST", addPath, stored);
    QTest::mouseClick(tab->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return tab->isSending(); }));
    // One reply in flight: the button is off until the answer.
    EXPECT_FALSE(tab->sendButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !tab->isSending(); }));
    EXPECT_TRUE(tab->sendButton()->isEnabled());
    EXPECT_EQ(snackbarText(), QStringLiteral("Antwort gesendet"));
    EXPECT_EQ(tab->replyField()->text(), QString());
    ASSERT_EQ(tab->bubbles().size(), 2);
    EXPECT_EQ(tab->bubbles().last()->shownText(), QStringLiteral("Hallo"));
    EXPECT_FALSE(tab->bubbles().last()->isStaff());

    const QList<RecordedRequest> sent = requestsTo(addPath);
    ASSERT_EQ(sent.size(), 2);
    for (const RecordedRequest &request : sent) {
        EXPECT_EQ(request.body, R"({"mitgliedernummer":"M12345","ticket_id":42,"comment":"Hallo",)"
                                R"("is_internal":0})");
    }
}

TEST_F(MemberTicketDetailsDialogTest, TheReplyFieldStopsAt500Characters)
{
    auto *page = open(commentsAnswer("[]"));
    ASSERT_NE(page, nullptr);
    TicketReplyField *field = page->commentsTab()->replyField();
    field->setFocus();
    QTest::keyClicks(field, QString(499, QLatin1Char('a')));
    QTest::keyClicks(field, QStringLiteral("bc"));
    EXPECT_EQ(field->text(), QString(499, QLatin1Char('a')) + QLatin1Char('b'));

    // Pasted text is cut where it went in; Return adds a line.
    field->clear();
    QTest::keyClicks(field, QStringLiteral("xy"));
    field->moveCursor(QTextCursor::Start);
    QApplication::clipboard()->setText(QString(600, QLatin1Char('p')));
    field->paste();
    EXPECT_EQ(TicketReplyField::characterCount(field->text()), 500);
    EXPECT_TRUE(field->text().endsWith(QStringLiteral("pxy")));
    field->clear();
    QTest::keyClicks(field, QStringLiteral("a"));
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClicks(field, QStringLiteral("b"));
    EXPECT_EQ(field->text(), QStringLiteral("a\nb"));
    // An emoji counts once.
    EXPECT_EQ(TicketReplyField::characterCount(QStringLiteral("👍🏽é")), 2);
}

TEST_F(MemberTicketDetailsDialogTest, UploadsAppendTheStoredFile)
{
    auto *page = open(commentsAnswer("[]"));
    ASSERT_NE(page, nullptr);
    page->showTab(TicketDetailsHeader::DocumentsTab);
    TicketDocumentsTab *tab = page->documentsTab();
    EXPECT_EQ(tab->face(), TicketDocumentsTab::Face::Empty);
    EXPECT_EQ(tab->countText(), QStringLiteral("Dokumente (0)"));

    // Cancelled: nothing happens.
    QTest::mouseClick(tab->uploadButton(), Qt::LeftButton);
    spinFor(100ms);
    ASSERT_EQ(picker->requests.size(), 1);
    EXPECT_EQ(picker->requests[0].extensions, (QStringList{"jpg", "jpeg", "pdf", "txt", "zip"}));
    EXPECT_FALSE(picker->requests[0].multiple);
    EXPECT_TRUE(requestsTo(uploadPath).isEmpty());
    EXPECT_FALSE(page->isUploading());

    // Picked and stored: the box holds the page meanwhile, then the row is appended.
    picker->answers = {{writeFile(QStringLiteral("scan.pdf"), "%PDF")}};
    FakeResponse stored = FakeResponse::json(
        R"({"success":true,"attachment":{"id":7,"original_filename":"scan.pdf","filesize":4}})",
        201);
    stored.delayMs = 300;
    backend.enqueue("POST", uploadPath, stored);
    QTest::mouseClick(tab->uploadButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return page->isUploading(); }));
    EXPECT_EQ(page->uploadBox()->text(), QStringLiteral("Hochladen..."));
    EXPECT_EQ(navigator->top(), page->uploadBox());
    // A click beside the box or Escape does not close it.
    QTest::keyClick(page->uploadBox(), Qt::Key_Escape);
    EXPECT_TRUE(page->isUploading());
    ASSERT_TRUE(waitUntil([&] { return !page->isUploading(); }));
    EXPECT_EQ(snackbarText(), QStringLiteral("scan.pdf hochgeladen"));
    EXPECT_EQ(tab->countText(), QStringLiteral("Dokumente (1)"));
    ASSERT_EQ(tab->rows().size(), 1);
    EXPECT_EQ(tab->rows()[0]->attachment().id, 7);
    EXPECT_EQ(navigator->top(), page);

    // Refused, or a file that cannot be read: the box closes with the failure.
    for (const FakeResponse &refusal :
         {FakeResponse::json(R"({"success":false,"message":"zu groß"})"),
          FakeResponse::json("", 500)}) {
        picker->answers = {{writeFile(QStringLiteral("b.txt"))}};
        backend.enqueue("POST", uploadPath, refusal);
        page->commentsTab()->attachRequested();
        ASSERT_TRUE(
            waitUntil([&] { return snackbarText() == QStringLiteral("Upload fehlgeschlagen"); }));
        EXPECT_FALSE(page->isUploading());
        navigator->snackbar()->dismiss();
        navigator->snackbar()->showMessage(QString(), Snackbar::Kind::Info);
    }
    EXPECT_EQ(tab->rows().size(), 1);

    // A picker that cannot show its dialog: the failure is said, nothing is sent.
    const qsizetype uploadsBefore = requestsTo(uploadPath).size();
    picker->failWith = QStringLiteral("no portal");
    QTest::mouseClick(tab->uploadButton(), Qt::LeftButton);
    ASSERT_TRUE(
        waitUntil([&] { return snackbarText() == QStringLiteral("Upload fehlgeschlagen"); }));
    EXPECT_FALSE(page->isUploading());
    EXPECT_EQ(requestsTo(uploadPath).size(), uploadsBefore);
}

TEST_F(MemberTicketDetailsDialogTest, AnUploadEndingAfterThePageWentAwayOnlyClosesItsBox)
{
    auto *page = open(commentsAnswer("[]"));
    ASSERT_NE(page, nullptr);
    picker->answers = {{writeFile(QStringLiteral("scan.pdf"), "%PDF")}};
    FakeResponse stored = FakeResponse::json(
        R"({"success":true,"attachment":{"id":7,"original_filename":"scan.pdf","filesize":4}})",
        201);
    stored.delayMs = 300;
    backend.enqueue("POST", uploadPath, stored);
    page->commentsTab()->attachRequested();
    ASSERT_TRUE(waitUntil([&] { return page->isUploading(); }));
    const QPointer<TicketUploadBox> box = page->uploadBox();
    ASSERT_FALSE(box.isNull());
    // The page goes (and is deleted) under its box while the file is on its way.
    const QPointer<MemberTicketDetailsDialog> gone(page);
    ASSERT_TRUE(navigator->remove(page));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(gone.isNull());
    ASSERT_FALSE(box.isNull());
    ASSERT_TRUE(waitUntil([&] { return !requestsTo(uploadPath).isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return box.isNull() || !box->isVisible(); }, 3s));
    spinFor(50ms);
    EXPECT_FALSE(navigator->snackbar()->isShowing());
}

TEST_F(MemberTicketDetailsDialogTest, AttachmentsGoToTheBrowserOnlyFromTheOwnHost)
{
    const QByteArray attachments =
        R"([{"id":7,"original_filename":"scan.PDF","filesize":1536,"uploaded_at":"2025-03-09 10:05:00"}])";
    auto *page = open(commentsAnswer("[]", attachments));
    ASSERT_NE(page, nullptr);
    page->showTab(TicketDetailsHeader::DocumentsTab);
    ASSERT_EQ(page->documentsTab()->rows().size(), 1);
    TicketAttachmentRow *row = page->documentsTab()->rows()[0];
    EXPECT_EQ(row->detailText(), QStringLiteral("PDF · 1.5KB · 09.03.2025 10:05"));
    backend.clearRequests();

    QTest::mouseClick(row, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return launcher->launched.size() == 1; }));
    EXPECT_EQ(launcher->launched[0].toString(),
              QStringLiteral("https://") + backend.hostAndPort()
                  + QStringLiteral("/api/tickets/download.php?attachment_id=7"));
    // The browser fetches it; the app downloads nothing.
    EXPECT_TRUE(backend.requests().isEmpty());

    // A launcher that cannot open it.
    launcher->launchableSchemes.clear();
    QTest::mouseClick(row, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return snackbarText() == QStringLiteral("Fehler beim Öffnen"); }));
    EXPECT_EQ(launcher->launched.size(), 1);

    // An address that is not https on the association's host is never handed over.
    launcher->launchableSchemes = {QStringLiteral("https"), QStringLiteral("http")};
    navigator->snackbar()->dismiss();
    for (const QString &base : {QStringLiteral("http://") + backend.hostAndPort(),
                                QStringLiteral("https://example.org")}) {
        SCOPED_TRACE(base.toStdString());
        service().setApiBaseForTests(base);
        const qsizetype asked = launcher->asked.size();
        QTest::mouseClick(row, Qt::LeftButton);
        ASSERT_TRUE(
            waitUntil([&] { return snackbarText() == QStringLiteral("Fehler beim Öffnen"); }));
        EXPECT_EQ(launcher->asked.size(), asked);
        EXPECT_EQ(launcher->launched.size(), 1);
        navigator->snackbar()->showMessage(QString(), Snackbar::Kind::Info);
    }
}

TEST_F(MemberTicketDetailsDialogTest, FileTypesPickIconColourAndExtension)
{
    struct Case
    {
        const char *name;
        const char *icon;
        QRgb color;
        const char *extension;
    };
    const QList<Case> cases = {
        {"scan.PDF", "picture_as_pdf", 0xFFF44336, "PDF"},
        {"foto.jpg", "image", 0xFF2196F3, "JPG"},
        {"foto.JPEG", "image", 0xFF2196F3, "JPEG"},
        {"notiz.txt", "description", 0xFF9E9E9E, "TXT"},
        {"belege.zip", "folder_zip", 0xFFFFA000, "ZIP"},
        {"archive.tar.gz", "insert_drive_file", 0xFF757575, "GZ"},
        {"README", "insert_drive_file", 0xFF757575, "README"},
    };
    for (const Case &c : cases) {
        const TicketFileType type = TicketFileType::of(QString::fromLatin1(c.name));
        EXPECT_EQ(type.icon, QString::fromLatin1(c.icon)) << c.name;
        EXPECT_EQ(type.color, QColor::fromRgb(c.color)) << c.name;
        EXPECT_EQ(type.extensionText, QString::fromLatin1(c.extension)) << c.name;
    }
}

TEST_F(MemberTicketDetailsDialogTest, RelativeTimesCountWholeUnits)
{
    struct Case
    {
        qint64 secondsAgo;
        const char *text;
    };
    const QList<Case> cases = {
        {0, "Gerade eben"},
        {59, "Gerade eben"},
        {-5 * 60, "Gerade eben"},
        {60, "vor 1 Min"},
        {5 * 60, "vor 5 Min"},
        {59 * 60 + 59, "vor 59 Min"},
        {61 * 60, "vor 1 Std"},
        {23 * 3600 + 59 * 60, "vor 23 Std"},
        {24 * 3600, "vor 1 Tag"},
        {3 * 24 * 3600, "vor 3 Tagen"},
        {6 * 24 * 3600 + 23 * 3600, "vor 6 Tagen"},
        {7 * 24 * 3600, "03.03.2025"},
        {400 * 24 * 3600, "04.02.2024"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TicketRelativeTime::text(ticketNow.addSecs(-c.secondsAgo), Clock::now(),
                                           catalogue->texts()),
                  QString::fromUtf8(c.text))
            << c.secondsAgo;
    }
    // Across zones: the instant counts, the date shows the fields as written.
    const QDateTime utc(QDate(2025, 3, 1), QTime(23, 30), QTimeZone::utc());
    EXPECT_EQ(
        TicketRelativeTime::text(utc, utc.addSecs(7 * 24 * 3600).toLocalTime(), catalogue->texts()),
        QStringLiteral("01.03.2025"));

    Ticket ticket = ticketForDetails();
    ticket.updatedAt = ticketNow.addSecs(-5 * 60);
    ticket.adminName = QStringLiteral("Kai");
    ticket.closedAt = ticketNow.addSecs(-8 * 24 * 3600);
    TicketDetailsTab tab(ticket);
    EXPECT_EQ(tab.infoLines(), (QStringList{"Erstellt: vor 3 Std", "Aktualisiert: vor 5 Min",
                                            "Bearbeiter: Kai", "Erledigt: 02.03.2025"}));
    TicketDetailsTab bare(ticketForDetails());
    EXPECT_EQ(bare.infoLines(), (QStringList{"Erstellt: vor 3 Std"}));
}

TEST_F(MemberTicketDetailsDialogTest, TheDetailsTabSwitchesATranslatedMessage)
{
    const QByteArray translated =
        R"({"subject":"Fee twice","original_subject":"Beitrag doppelt","subject_is_translated":true,)"
        R"("message":"Please check.","original_message":"Bitte prüfen.","message_is_translated":true})";
    auto *page = open(commentsAnswer("[]", "[]", translated));
    ASSERT_NE(page, nullptr);
    TicketDetailsTab *tab = page->detailsTab();
    EXPECT_EQ(tab->subjectText(), QStringLiteral("Fee twice"));
    EXPECT_TRUE(tab->showsSubjectMark());
    EXPECT_TRUE(tab->subjectMarkToolTip().contains(QStringLiteral("Beitrag doppelt")));
    EXPECT_EQ(tab->priorityText(), QStringLiteral("Priorität: Hoch"));
    EXPECT_FALSE(tab->showsCategory());
    EXPECT_TRUE(tab->showsSwitch());
    EXPECT_EQ(tab->switchButton()->text(), QStringLiteral("Original"));
    EXPECT_EQ(tab->hintText(), QStringLiteral("Automatisch übersetzt"));
    EXPECT_EQ(tab->messageText(), QStringLiteral("Please check."));

    page->showTab(TicketDetailsHeader::DetailsTab);
    QTest::mouseClick(tab->switchButton(), Qt::LeftButton);
    EXPECT_EQ(tab->switchButton()->text(), QStringLiteral("Übersetzung"));
    EXPECT_EQ(tab->hintText(), QStringLiteral("Originaltext"));
    EXPECT_EQ(tab->messageText(), QStringLiteral("Bitte prüfen."));
    QTest::mouseClick(tab->switchButton(), Qt::LeftButton);
    EXPECT_EQ(tab->messageText(), QStringLiteral("Please check."));

    // No translation, or one whose message is not translated: neither switch nor hint.
    for (const QByteArray &other :
         {QByteArray("null"),
          QByteArray(R"({"subject":"S","message":"M","message_is_translated":1})")}) {
        TicketDetailsTab plain(ticketForDetails());
        plain.setTranslation(other == "null"
                                 ? std::nullopt
                                 : std::optional<TicketTranslation>(TicketTranslation::fromJson(
                                     nlohmann::ordered_json::parse(other.constData()))));
        EXPECT_FALSE(plain.showsSwitch());
        EXPECT_FALSE(plain.showsHint());
        EXPECT_FALSE(plain.showsSubjectMark());
    }

    // Subjects and messages are plain text.
    Ticket markup = ticketForDetails();
    markup.subject = QStringLiteral("<b>x</b>");
    TicketDetailsTab literal(markup);
    EXPECT_EQ(literal.subjectText(), QStringLiteral("<b>x</b>"));
    EXPECT_EQ(literal.findChildren<QLabel *>().first()->textFormat(), Qt::PlainText);
}

TEST_F(MemberTicketDetailsDialogTest, AFailedLoadShowsTheErrorViewInBothListsAndReplyingWorks)
{
    auto *page = open(R"({"success":false,"message":"kaputt"})");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->commentsTab()->face(), TicketCommentsTab::Face::Error);
    EXPECT_EQ(page->documentsTab()->face(), TicketDocumentsTab::Face::Error);
    EXPECT_EQ(page->commentsTab()->stateView()->errorMessage(),
              QStringLiteral("Fehler beim Laden"));
    EXPECT_FALSE(navigator->snackbar()->isShowing());

    backend.setRoute("POST", addPath,
                     FakeResponse::json(R"({"success":true,"comment":{"id":3,"comment":"Hi"}})"));
    page->commentsTab()->replyField()->setPlainText(QStringLiteral("Hi"));
    page->sendReply();
    ASSERT_TRUE(waitUntil([&] { return snackbarText() == QStringLiteral("Antwort gesendet"); }));

    // Retry loads again, and the server's list holds the reply.
    backend.setRoute(
        "POST", commentsPath,
        FakeResponse::json(commentsAnswer("[" + commentJson(3, "mitglied", "Hi") + "]")));
    page->commentsTab()->stateView()->retryButton()->click();
    ASSERT_TRUE(waitUntil(
        [&] { return page->commentsTab()->face() == TicketCommentsTab::Face::Comments; }));
    EXPECT_EQ(page->documentsTab()->face(), TicketDocumentsTab::Face::Empty);
    EXPECT_EQ(page->commentsTab()->bubbles().size(), 1);
}

TEST_F(MemberTicketDetailsDialogTest, TheConversationEndsScrolledToItsLastComment)
{
    QByteArray comments = "[";
    for (int i = 1; i <= 30; ++i)
        comments += (i > 1 ? "," : "") + commentJson(i, i % 2 ? "kassierer" : "mitglied", "Zeile");
    comments += "]";
    auto *page = open(commentsAnswer(comments));
    ASSERT_NE(page, nullptr);
    QScrollBar *bar = page->commentsTab()->list()->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); }));

    bar->setValue(0);
    backend.setRoute("POST", addPath,
                     FakeResponse::json(R"({"success":true,"comment":{"id":99,"comment":"Neu"}})"));
    page->commentsTab()->replyField()->setPlainText(QStringLiteral("Neu"));
    page->sendReply();
    ASSERT_TRUE(waitUntil([&] { return page->comments().size() == 31; }));
    // 100 ms after the reply.
    EXPECT_EQ(bar->value(), 0);
    timers.advance(100ms);
    ASSERT_TRUE(waitUntil([&] { return bar->value() == bar->maximum(); }));
}

TEST_F(MemberTicketDetailsDialogTest, APageClosedDuringItsRequestsIsLeftAlone)
{
    FakeResponse slow = FakeResponse::json(commentsAnswer("[]"));
    slow.delayMs = 300;
    backend.setRoute("POST", commentsPath, slow);
    opening =
        showTicketDetailsDialog(navigator->top(), ticketForDetails(), QStringLiteral("M12345"));
    QPointer<QWidget> page = navigator->top();
    ASSERT_TRUE(waitUntil([&] { return requestsTo(commentsPath).size() == 1; }));
    navigator->pop();
    // The late answer arrives and is dropped.
    spinFor(500ms);
    EXPECT_TRUE(page.isNull() || StillShown::isClosed(page));
    // The caller of the page was told it closed, with false.
    EXPECT_FALSE(runTask(std::move(*opening)));
}
