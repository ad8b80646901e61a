/*
 * Drives a DokumenteTab inside a hosted dialog against a scripted backend and checks what a member
 * sees: the cards, the heading, the empty and error states, the saved files and the notices. Each
 * test first sets the answer for the list, then opens the tab, which loads on its own, and then
 * acts on it by mouse, keyboard or button. Answers are read at request time, so they must be in
 * place before the step that sends the request. Progress is followed through isLoading() for the
 * list and downloadingId() for a file, and the results are read from the model, the snackbar and
 * the download folder.
 */
#include "support/records_tab_fixture.h"

#include "screens/records/file_viewer.h"
#include "services/core/user_friendly_error.h"
#include "services/net/network_resilience.h"
#include "support/scoped_time_zone.h"
#include "support/test_files.h"
#include "widgets/kit/load_state_view.h"
#include "widgets/kit/pull_to_reload.h"
#include "widgets/records/dokument_card_delegate.h"
#include "widgets/records/dokumente_model.h"
#include "widgets/records/dokumente_tab.h"
#include "widgets/records/pdf_viewer_body.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QWheelEvent>

using namespace std::chrono_literals;

namespace {

constexpr const char *kList = "/api/auth/my_dokumente.php";
constexpr const char *kDownload = "/api/auth/my_dokumente_download.php";

// Builds the download answer: the bytes go in as Base64 text because JSON cannot carry raw binary.
// The name is passed through untouched, so a test can send path parts or dots in it.
QByteArray dokumenteFile(const QString &name, const QByteArray &bytes)
{
    const nlohmann::ordered_json answer = {
        {"success", true},
        {"data", {{"filename", name.toStdString()}, {"data", bytes.toBase64().toStdString()}}}};
    return QByteArray::fromStdString(answer.dump());
}

// A file that cannot be opened yields a marker instead of empty bytes, so a comparison fails
// visibly and a missing file is not mistaken for an empty one.
QByteArray dokumenteRead(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class DokumenteTabTest : public RecordsTabFixture
{
protected:
    // Hosts a new tab and returns once its first load has ended, whether with cards or an error.
    // The dialog member then points to the host, which the tests reject to close the tab. The wait
    // uses EXPECT because ASSERT cannot be used in a function that returns a value.
    DokumenteTab *open()
    {
        auto *tab = new DokumenteTab();
        dialog = host(tab);
        EXPECT_TRUE(waitUntil([tab] { return !tab->isLoading(); }, 10s));
        return tab;
    }

    // May be called again while a tab is open; the tests rely on the next load then getting the
    // new body.
    void list(const QByteArray &body, int status = 200) { answer("GET", kList, body, status); }

    // Presses a card's download button where it is drawn.
    void pressDownload(DokumenteTab *tab, int row)
    {
        // The click goes to the viewport, since visualRect() is in viewport coordinates. The
        // delegate works out the button's place from the card's rectangle, so the test follows the
        // layout without fixed pixel positions.
        QListView *view = tab->listView();
        const QRect rect = view->visualRect(tab->model()->index(row));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          DokumentCardDelegate::buttonRect(rect).center());
    }

    // An empty downloadingId() means nothing is running, so this also returns true at once when no
    // download was started. Tests that depend on a real start check the id or the request count
    // first.
    bool waitForDownload(DokumenteTab *tab)
    {
        return waitUntil([tab] { return !tab->downloadingId(); }, 10s);
    }

    // Counts what reached the backend, which shows whether a press really sent something, not just
    // whether the tab changed its state.
    int downloadRequests() const
    {
        return int(backend.requestsTo(QString::fromLatin1(kDownload)).size());
    }

    // Becomes null by itself once the dialog is deleted, so a closed host leaves no dangling
    // pointer between two open() calls.
    QPointer<TabHostDialog> dialog;
};

TEST_F(DokumenteTabTest, CardsShowEachDocumentAsTheServerSentIt)
{
    list(R"({"success":true,"data":{"stats":{"total":9},"dokumente":[
        {"id":1,"dokument_name":"Bescheid","original_filename":"bescheid.PDF","filesize":2048,
         "created_at":"2024-03-05T23:30:00Z","beschreibung":"Jahresbescheid",
         "uploaded_by_name":"Kassierer"},
        {"id":2,"original_filename":"Antrag.docx","filesize":"1048576","created_at":"2024-03-05"},
        {"id":3,"original_filename":"liste.ods","filesize":1280,"created_at":"irgendwann"},
        {"id":4,"original_filename":"foto.JPEG","filesize":0},
        {"id":5,"original_filename":"notiz.txt","filesize":2048.5},
        {"id":6,"original_filename":"README"},
        {"id":7,"dokument_name":"<b>x</b>","original_filename":"x.zip","beschreibung":12},
        {}
    ]}})");
    // Expected values in the same order as the entries above; row i of the model is compared with
    // rows[i]. The last row belongs to the empty object, which still gets a card.
    const struct
    {
        const char *title;
        const char *extension;
        const char *icon;
        QRgb color;
        const char *size;
        const char *date;
    } rows[] = {
        {"Bescheid", "pdf", "picture_as_pdf", 0xFFD32F2F, "2.0 KB", "05.03.2024"},
        {"Antrag.docx", "docx", "article", 0xFF1976D2, "1.0 MB", "05.03.2024"},
        {"liste.ods", "ods", "table_chart", 0xFF388E3C, "1.3 KB", "irgendwann"},
        {"foto.JPEG", "jpeg", "image", 0xFF7B1FA2, "0 B", ""},
        {"notiz.txt", "txt", "text_snippet", 0xFF616161, "0 B", ""},
        {"README", "", "insert_drive_file", 0xFF455A64, "0 B", ""},
        {"<b>x</b>", "zip", "insert_drive_file", 0xFF455A64, "0 B", ""},
        {"", "", "insert_drive_file", 0xFF455A64, "0 B", ""},
    };
    // A "Z" stamp is shown in UTC, whatever the device's zone.
    for (const char *zone : {"Europe/Berlin", "Pacific/Auckland"}) {
        SCOPED_TRACE(zone);
        // Set before the tab is opened, so loading and formatting both run in this zone. 23:30 UTC
        // on 5 March is already 00:30 on 6 March in Berlin and 12:30 on 6 March in Auckland, so a
        // conversion to local time would show 06.03.2024.
        ScopedTimeZone timeZone(zone);
        DokumenteTab *tab = open();
        EXPECT_FALSE(tab->error());
        // The heading counts what the server counts, not the cards.
        EXPECT_EQ(tab->heading()->text(), l10n->documentsCount(9));
        EXPECT_EQ(tab->heading()->text(), QStringLiteral("Dokumente (9)"));
        EXPECT_TRUE(labelShown(tab, l10n->documentsProvidedByBoard()));
        EXPECT_FALSE(tab->showsEmptyState());
        DokumenteModel *model = tab->model();
        // Stops the test on a mismatch, because the loop below uses the model's row count to index
        // the rows array.
        ASSERT_EQ(model->rowCount(), int(std::size(rows)));
        for (int i = 0; i < model->rowCount(); ++i) {
            SCOPED_TRACE(i);
            const QModelIndex index = model->index(i);
            EXPECT_EQ(index.data(Qt::DisplayRole).toString(), QString::fromUtf8(rows[i].title));
            EXPECT_EQ(index.data(DokumenteModel::ExtensionRole).toString(),
                      QString::fromLatin1(rows[i].extension));
            EXPECT_EQ(index.data(DokumenteModel::IconRole).toString(),
                      QString::fromLatin1(rows[i].icon));
            EXPECT_EQ(index.data(DokumenteModel::ColorRole).value<QColor>(),
                      QColor::fromRgb(rows[i].color));
            EXPECT_EQ(index.data(DokumenteModel::FilesizeRole).toString(),
                      QString::fromLatin1(rows[i].size));
            EXPECT_EQ(index.data(DokumenteModel::DateRole).toString(),
                      QString::fromLatin1(rows[i].date));
        }
        EXPECT_EQ(model->index(0).data(DokumenteModel::BeschreibungRole).toString(),
                  QStringLiteral("Jahresbescheid"));
        EXPECT_EQ(model->index(0).data(DokumenteModel::UploadedByRole).toString(),
                  QStringLiteral("Kassierer"));
        // The description was sent as the number 12 and is expected as text.
        EXPECT_EQ(model->index(6).data(DokumenteModel::BeschreibungRole).toString(),
                  QStringLiteral("12"));
        // Screen readers hear the card; markup in a name is read as the characters it is.
        EXPECT_EQ(model->index(6).data(Qt::AccessibleTextRole).toString(),
                  QStringLiteral("<b>x</b>, ZIP, 0 B, 12"));
        EXPECT_EQ(model->index(0).data(Qt::AccessibleDescriptionRole).toString(),
                  l10n->downloadTooltip());
        // A document without an id cannot be asked for.
        EXPECT_FALSE(model->index(7).data(DokumenteModel::DownloadableRole).toBool());
        // Every card is drawn (plain text, whatever the name holds).
        QImage shot(tab->listView()->viewport()->size(), QImage::Format_ARGB32);
        // Rendering runs the delegate's painting for the visible cards; the picture itself is not
        // compared.
        tab->listView()->viewport()->render(&shot);
        EXPECT_GT(tab->listView()->visualRect(model->index(0)).height(), 60);
        dialog->reject();
    }
}

// A missing list is treated like an empty one: the load counts as content, not as an error. The
// second case has a total of 3 but no entries, so the heading says 3 while the empty state is
// shown. The fields are accepted at the top level as well as under "data".
TEST_F(DokumenteTabTest, AnEmptyAnswerShowsTheCountAndTheEmptyState)
{
    const struct
    {
        const char *answer;
        int count;
    } cases[] = {
        {R"({"success":true})", 0},
        {R"({"success":true,"stats":{"total":3}})", 3},
        {R"({"success":true,"data":{"dokumente":[]}})", 0},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.answer);
        list(row.answer);
        DokumenteTab *tab = open();
        EXPECT_FALSE(tab->error());
        EXPECT_EQ(tab->loadState()->state(), LoadStateView::State::Content);
        EXPECT_EQ(tab->heading()->text(), l10n->documentsCount(row.count));
        EXPECT_TRUE(tab->showsEmptyState());
        EXPECT_TRUE(labelShown(tab, l10n->noDocumentsAvailable()));
        EXPECT_TRUE(labelShown(tab, l10n->noDocumentsDescription()));
        dialog->reject();
    }
}

// Only a JSON true counts as success: 1 and "true" both end in the general loading error. A
// message from the server wins over the app's own text, even with status 401.
TEST_F(DokumenteTabTest, AFailedLoadShowsWhyWithRetry)
{
    FakeResponse html = FakeResponse::json("<html>kaputt</html>");
    FakeResponse drop;
    drop.drop = true;
    const struct
    {
        const char *name;
        FakeResponse response;
        QString shown; // empty: any of the user-facing failure texts
    } cases[] = {
        {"refused with a message",
         FakeResponse::json(R"({"success":false,"message":"Sitzung abgelaufen"})", 401),
         QStringLiteral("Sitzung abgelaufen")},
        {"refused without one", FakeResponse::json(R"({"success":false})"), l10n->errorLoading()},
        {"success as 1", FakeResponse::json(R"({"success":1,"dokumente":[]})"),
         l10n->errorLoading()},
        {"success as text", FakeResponse::json(R"({"success":"true"})"), l10n->errorLoading()},
        {"not JSON", html, l10n->errorServer()},
        {"an entry that is no object", FakeResponse::json(R"({"success":true,"dokumente":[1]})"),
         l10n->errorUnexpected()},
        {"dropped", drop, QString()},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // Clears the network state shared between requests, so failures from earlier cases cannot
        // influence how this one is handled.
        NetworkResilience::resetForTests();
        backend.setRoute("GET", QString::fromLatin1(kList), row.response);
        DokumenteTab *tab = open();
        // Must stop here when there is no error, since the checks below dereference it.
        ASSERT_TRUE(tab->error());
        // The dropped connection has no fixed text here; for it, only the match between the tab's
        // error and the one on display is checked.
        if (!row.shown.isEmpty()) {
            EXPECT_EQ(*tab->error(), row.shown);
        }
        EXPECT_EQ(tab->loadState()->state(), LoadStateView::State::Error);
        EXPECT_EQ(tab->loadState()->errorMessage(), *tab->error());
        EXPECT_TRUE(tab->loadState()->retryButton()->isVisibleTo(&window));
        dialog->reject();
    }

    // Retry loads again and shows what arrives now.
    NetworkResilience::resetForTests();
    list(R"({"success":false})");
    DokumenteTab *tab = open();
    // Replaced after the failed load and before the click, so only the retry can get the good
    // answer.
    list(R"({"success":true,"dokumente":[{"id":1,"original_filename":"a.pdf"}],
             "stats":{"total":1}})");
    tab->loadState()->retryButton()->click();
    // Loading has to begin within the click itself; otherwise the wait below would pass at once on
    // the old, failed state.
    EXPECT_TRUE(tab->isLoading());
    ASSERT_TRUE(waitUntil([tab] { return !tab->isLoading(); }, 10s));
    EXPECT_FALSE(tab->error());
    EXPECT_EQ(tab->model()->rowCount(), 1);
}

// Counts list requests across the whole test: one from opening, one from the pull and one for each
// F5, which makes the 4 expected at the end.
TEST_F(DokumenteTabTest, PullingTheListDownOrF5LoadsAgain)
{
    list(R"({"success":true,"dokumente":[{"id":1,"original_filename":"a.pdf"}]})");
    DokumenteTab *tab = open();
    ASSERT_EQ(backend.requestsTo(QString::fromLatin1(kList)).size(), 1);
    list(R"({"success":true,"dokumente":[{"id":1},{"id":2}],"stats":{"total":2}})");

    // Three steps of the wheel past the top of the list.
    QWidget *viewport = tab->listView()->viewport();
    for (int step = 0; step < 3; ++step) {
        const QPointF at(100, 50);
        // An angle delta of 120 is one notch of a common mouse wheel, and a positive value scrolls
        // up. The list is already at its top, so the three notches add up to a pull.
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
    }
    EXPECT_TRUE(tab->isLoading());
    ASSERT_TRUE(waitUntil([tab] { return !tab->isLoading(); }, 10s));
    EXPECT_EQ(tab->model()->rowCount(), 2);
    EXPECT_EQ(tab->heading()->text(), l10n->documentsCount(2));

    // F5, also from the empty state.
    list(R"({"success":true})");
    // Keyboard shortcuts only fire in the active window, so it is activated before the key is
    // sent.
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_F5);
    // Both conditions are needed: two cards are still shown before this reload, so the empty state
    // proves that the new answer has arrived.
    ASSERT_TRUE(waitUntil([tab] { return !tab->isLoading() && tab->showsEmptyState(); }, 10s));
    QTest::keyClick(&window, Qt::Key_F5);
    // The empty state looks the same before and after this reload, so the request count is the
    // only sign that F5 worked.
    EXPECT_TRUE(waitUntil(
        [this] { return backend.requestsTo(QString::fromLatin1(kList)).size() == 4; }, 10s));
}

// The server's name carries path parts, "../../Bescheid.pdf". Only its last part is used on disk,
// so the file stays inside the download folder, while the notice and the viewer keep the full
// name.
TEST_F(DokumenteTabTest, ADownloadIsSavedUnderASafeNameAndOpensFromTheSnackbar)
{
    list(R"({"success":true,"dokumente":[{"id":41,"original_filename":"bescheid.pdf"}]})");
    // The page counts differ, 2 and 1, so the viewer can later be checked for having opened the
    // second file and not the first.
    const QByteArray firstPdf = TestFiles::pdf(2);
    const QByteArray secondPdf = TestFiles::pdf(1);
    ASSERT_FALSE(firstPdf.isEmpty());
    // Queued answers are used up in order: the first press gets the two-page file, the second
    // press the one-page file under the same name.
    backend.enqueue(
        "POST", QString::fromLatin1(kDownload),
        FakeResponse::json(dokumenteFile(QStringLiteral("../../Bescheid.pdf"), firstPdf)));
    backend.enqueue(
        "POST", QString::fromLatin1(kDownload),
        FakeResponse::json(dokumenteFile(QStringLiteral("../../Bescheid.pdf"), secondPdf)));
    DokumenteTab *tab = open();

    pressDownload(tab, 0);
    // The id is set during the click, before any answer arrives, and the card reports the same
    // state through DownloadingRole.
    EXPECT_EQ(tab->downloadingId(), std::optional<qint64>(41));
    EXPECT_TRUE(tab->model()->index(0).data(DokumenteModel::DownloadingRole).toBool());
    ASSERT_TRUE(waitForDownload(tab));
    EXPECT_EQ(backend.requestsTo(QString::fromLatin1(kDownload)).value(0).body,
              QByteArray(R"({"id":41})"));
    const QString first = dirs->downloads() + QStringLiteral("/Bescheid.pdf");
    EXPECT_EQ(dokumenteRead(first), firstPdf);
    // The notice names the file as the server sent its name.
    EXPECT_EQ(snackbar()->text(), QStringLiteral("Gespeichert: ../../Bescheid.pdf"));
    EXPECT_EQ(snackbar()->kind(), Snackbar::Kind::Success);
    EXPECT_EQ(snackbar()->actionLabel(), l10n->openFile());

    // The second download never replaces the first.
    pressDownload(tab, 0);
    ASSERT_TRUE(waitForDownload(tab));
    // The number goes before the extension, so the file keeps its type.
    const QString second = dirs->downloads() + QStringLiteral("/Bescheid (1).pdf");
    EXPECT_EQ(dokumenteRead(second), secondPdf);
    EXPECT_EQ(dokumenteRead(first), firstPdf);
    EXPECT_EQ(QDir(dirs->downloads()).entryList(QDir::Files).size(), 2);

    // "Öffnen" shows the file this download wrote, on the viewer over the still open dialog.
    snackbar()->triggerAction();
    // The cast gives null for any other page, so the wait ends only when a FileViewer is on top.
    ASSERT_TRUE(waitUntil([this] { return qobject_cast<FileViewer *>(navigator->top()); }, 5s));
    auto *viewer = qobject_cast<FileViewer *>(navigator->top());
    EXPECT_EQ(viewer->file(), second);
    EXPECT_EQ(viewer->filename(), QStringLiteral("../../Bescheid.pdf"));
    ASSERT_TRUE(viewer->pdfBody());
    EXPECT_FALSE(viewer->pdfBody()->isBroken());
    EXPECT_EQ(viewer->pdfBody()->pageCount(), 1);
    // The PDF is shown inside the app; nothing was handed to the launcher.
    EXPECT_TRUE(launcher->launched.isEmpty());
    // Closing the viewer must bring back the same dialog, still open, and not close the tab along
    // with it.
    ASSERT_TRUE(navigator->maybePop());
    EXPECT_EQ(navigator->top(), dialog.data());
    EXPECT_TRUE(dialog->isVisible());
}

// Runs every case on one open tab, so a button left locked by one failure would make the next
// press fail. The last case is a success and shows that the tab still works after all the failures
// before it.
TEST_F(DokumenteTabTest, EveryFailedDownloadSaysWhyAndFreesTheButton)
{
    list(R"({"success":true,"dokumente":[{"id":7,"original_filename":"satzung.pdf"}]})");
    FakeResponse drop;
    drop.drop = true;
    const struct
    {
        const char *name;
        FakeResponse response;
        QString shown;
        Snackbar::Kind kind;
    } cases[] = {
        {"refused with a message",
         FakeResponse::json(R"({"success":false,"message":"Dokument gesperrt"})"),
         QStringLiteral("Dokument gesperrt"), Snackbar::Kind::Error},
        {"refused without one", FakeResponse::json(R"({"success":false})"),
         QStringLiteral("Download fehlgeschlagen"), Snackbar::Kind::Error},
        {"no data", FakeResponse::json(R"({"success":true,"data":{"filename":"a.pdf"}})"),
         QStringLiteral("Keine Dateidaten erhalten"), Snackbar::Kind::Error},
        {"not Base64", FakeResponse::json(R"({"success":true,"data":{"data":"%%%"}})"),
         l10n->errorUnexpected(), Snackbar::Kind::Error},
        {"data not a text", FakeResponse::json(R"({"success":true,"data":{"data":[1]}})"),
         l10n->errorUnexpected(), Snackbar::Kind::Error},
        {"not JSON", FakeResponse::json("<html>"), l10n->errorServer(), Snackbar::Kind::Error},
        {"dropped", drop, QString(), Snackbar::Kind::Error},
        // A name that leaves nothing safe is still saved, as "download".
        {"only dots", FakeResponse::json(dokumenteFile(QStringLiteral("...."), "x")),
         QStringLiteral("Gespeichert: ...."), Snackbar::Kind::Success},
    };
    DokumenteTab *tab = open();
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        NetworkResilience::resetForTests();
        // Removes the previous notice, so the one checked below can only come from this download.
        snackbar()->dismiss();
        backend.setRoute("POST", QString::fromLatin1(kDownload), row.response);
        pressDownload(tab, 0);
        // Proves that the press started something; without it the wait below would pass at once
        // and the old state would be checked.
        ASSERT_TRUE(tab->downloadingId());
        ASSERT_TRUE(waitForDownload(tab));
        EXPECT_TRUE(snackbar()->isShowing());
        if (!row.shown.isEmpty()) {
            EXPECT_EQ(snackbar()->text(), row.shown);
        }
        EXPECT_EQ(snackbar()->kind(), row.kind);
        EXPECT_FALSE(tab->model()->index(0).data(DokumenteModel::DownloadingRole).toBool());
    }
    // Exactly one file may exist, the one from the last case, so none of the failed downloads left
    // an empty or partial file behind.
    EXPECT_EQ(QDir(dirs->downloads()).entryList(QDir::Files),
              QStringList{QStringLiteral("download")});
}

TEST_F(DokumenteTabTest, OneDownloadAtATime)
{
    list(R"({"success":true,"dokumente":[{"id":1,"original_filename":"a.txt"},
                                          {"id":2,"original_filename":"b.txt"}]})");
    FakeResponse slow = FakeResponse::json(dokumenteFile(QStringLiteral("a.txt"), "A"));
    // Holds the first download open well beyond the 100 ms spent below, so the other attempts
    // really fall within its running time.
    slow.delayMs = 400;
    backend.setRoute("POST", QString::fromLatin1(kDownload), slow);
    DokumenteTab *tab = open();

    pressDownload(tab, 0);
    ASSERT_TRUE(waitUntil([this] { return downloadRequests() == 1; }, 5s));
    // The other card's button and Enter on it send nothing while the first runs.
    pressDownload(tab, 1);
    // Enter acts on the current card, so the second one is selected first. It stays selected for
    // the Enter press after the first download has ended.
    tab->listView()->setCurrentIndex(tab->model()->index(1));
    QTest::keyClick(tab->listView(), Qt::Key_Return);
    // Gives a wrongly sent request time to reach the backend before the count is checked.
    spinFor(100ms);
    EXPECT_EQ(tab->downloadingId(), std::optional<qint64>(1));
    ASSERT_TRUE(waitForDownload(tab));
    EXPECT_EQ(downloadRequests(), 1);

    // Afterwards the other card downloads; Enter on a card is its button.
    QTest::keyClick(tab->listView(), Qt::Key_Return);
    EXPECT_EQ(tab->downloadingId(), std::optional<qint64>(2));
    ASSERT_TRUE(waitForDownload(tab));
    EXPECT_EQ(downloadRequests(), 2);
    EXPECT_EQ(backend.requestsTo(QString::fromLatin1(kDownload)).value(1).body,
              QByteArray(R"({"id":2})"));
}

// Closes the tab while an answer is still on its way, first for the list and then for a file. The
// late answer must not reach the deleted tab, write a file or show a notice.
TEST_F(DokumenteTabTest, ClosingTheTabMidRequestTouchesNothing)
{
    FakeResponse slowList = FakeResponse::json(R"({"success":true,"dokumente":[{"id":1}]})");
    slowList.delayMs = 300;
    backend.setRoute("GET", QString::fromLatin1(kList), slowList);
    // Hosted by hand because open() waits for the load to end, and this test has to close the tab
    // before that.
    QPointer<DokumenteTab> tab = new DokumenteTab();
    host(tab);
    // The close has to come after the request has reached the backend and before its answer, which
    // is held back for 300 ms.
    ASSERT_TRUE(waitUntil(
        [this] { return !backend.requestsTo(QString::fromLatin1(kList)).isEmpty(); }, 5s));
    dialog = static_cast<TabHostDialog *>(navigator->top());
    dialog->reject();
    // A deferred deletion normally waits for the event loop; sending these events now removes the
    // tab at once, well before the answer is due.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tab.isNull());
    // Longer than the 300 ms delay, so the late answer arrives while the test is still running and
    // a use of the deleted tab can show itself.
    spinFor(500ms);

    // The same for a download: nothing is written once the tab is gone.
    list(R"({"success":true,"dokumente":[{"id":1,"original_filename":"a.pdf"}]})");
    FakeResponse slowFile = FakeResponse::json(dokumenteFile(QStringLiteral("a.pdf"), "A"));
    slowFile.delayMs = 300;
    backend.setRoute("POST", QString::fromLatin1(kDownload), slowFile);
    DokumenteTab *second = open();
    pressDownload(second, 0);
    ASSERT_TRUE(waitUntil([this] { return downloadRequests() == 1; }, 5s));
    dialog->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Again outlasts the answer's delay; checking earlier would find no file simply because the
    // answer had not come yet. The pointer named second must not be used from here on.
    spinFor(600ms);
    EXPECT_FALSE(QFile::exists(dirs->downloads() + QStringLiteral("/a.pdf")));
    EXPECT_FALSE(snackbar()->isShowing());
}
