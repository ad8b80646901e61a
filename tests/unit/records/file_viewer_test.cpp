/*
 * Checks how a stored file is opened for the user: the displayed name picks a PDF page, an image
 * page or neither, and a file without a page is handed to the system only if both its name and its
 * bytes are passive. Two plain tests cover these decisions alone. The fixture tests call
 * FileViewing::open with a widget inside a dialog and read the outcome from the navigator's top
 * page, the fake launcher's list of URLs or the snackbar. The fakes reach the tested code through
 * the PlatformRegistry singleton, so SetUp registers them before a test opens a file and TearDown
 * takes them out again.
 */
#include "l10n/app_localizations.h"
#include "screens/records/file_viewer.h"
#include "services/platform/launcher.h"
#include "services/platform/pdf_renderer.h"
#include "services/platform/platform_registry.h"
#include "support/fake_launcher.h"
#include "support/fake_pdf_renderer.h"
#include "support/navigator_window.h"
#include "support/run_task.h"
#include "support/scoped_catalogue.h"
#include "support/tab_host_dialog.h"
#include "support/test_files.h"
#include "utils/passive_document.h"
#include "widgets/kit/app_bar.h"
#include "widgets/kit/file_viewing.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/kit/snackbar.h"
#include "widgets/records/image_viewer_body.h"
#include "widgets/records/pdf_page_view.h"
#include "widgets/records/pdf_viewer_body.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// The last part of the name decides, whatever its case: "a.b.pdf" is a Pdf, "pdf.exe" is Other. A
// name without a dot is itself compared as an extension, so "pdf" and "png" have a page while
// "README" has none.
TEST(FileViewerKinds, TheDisplayNameAloneDecides)
{
    using Kind = FileViewer::Kind;
    const struct
    {
        const char *name;
        Kind kind;
    } cases[] = {
        {"Bescheid.PDF", Kind::Pdf}, {"a.b.pdf", Kind::Pdf},     {"pdf", Kind::Pdf},
        {"foto.JPEG", Kind::Image},  {"foto.jpg", Kind::Image},  {"bild.webp", Kind::Image},
        {"scan.png", Kind::Image},   {"anim.gif", Kind::Image},  {"alt.bmp", Kind::Image},
        {"png", Kind::Image},        {"scan.tiff", Kind::Other}, {"Antrag.docx", Kind::Other},
        {"README", Kind::Other},     {"name.", Kind::Other},     {"", Kind::Other},
        {"bild.svg", Kind::Other},   {"pdf.exe", Kind::Other},
    };
    for (const auto &row : cases)
        EXPECT_EQ(FileViewer::kindOf(QString::fromLatin1(row.name)), row.kind) << row.name;
}

TEST(PassiveDocuments, NameAndContentMustBothSaySo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct
    {
        const char *name;
        // A QByteArray, because contents may hold null bytes. daten.bin gives its length of 5
        // explicitly: its first byte is zero, and without the length the array would end there and
        // be empty, which is the passive case of leer.txt.
        QByteArray content;
        bool passive;
    } cases[] = {
        {"notiz.txt", "Hallo\n", true},
        {"README", "Bitte lesen\n", true},
        {"LIESMICH", "Bitte lesen\n", true},
        {"liste.csv", "a;b\n1;2\n", true},
        {"brief.rtf", "{\\rtf1 Hallo}", true},
        {"leer.txt", "", true},
        {"Antrag.docx", TestFiles::officeArchive(), true},
        {"bescheid.pdf", TestFiles::pdf(), true},
        {"foto.png", TestFiles::image("png"), true},
        {"scan.tiff", TestFiles::image("tiff"), true},
        // Programs, scripts, desktop entries and markup under a harmless name.
        {"rechnung.txt", TestFiles::program(), false},
        {"rechnung.docx", TestFiles::program(), false},
        {"rechnung", TestFiles::program(), false},
        {"rechnung.txt", TestFiles::desktopEntry(), false},
        {"rechnung.docx", TestFiles::desktopEntry(), false},
        {"start.txt", "#!/bin/sh\necho hi\n", false},
        {"seite.txt", "<html><body>x</body></html>", false},
        {"seite.html", "<html><body>x</body></html>", false},
        {"bild.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", false},
        {"archiv.zip", TestFiles::officeArchive(), false},
        {"rechnung.desktop", TestFiles::desktopEntry(), false},
        {"makro.docm", TestFiles::officeArchive(), false},
        {"daten.bin", QByteArray("\x00\x01\x02\x03\xff", 5), false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const QString path = dir.filePath(QString::fromLatin1(row.name));
        // rechnung.txt and rechnung.docx each come twice, so the write has to replace what an
        // earlier row left in the directory. A failed write ends the test, since the check below
        // would then judge the wrong bytes.
        ASSERT_TRUE(TestFiles::write(path, row.content));
        EXPECT_EQ(PassiveDocument::isPassive(path), row.passive);
    }
}

// Puts a Navigator into a window, with a full-screen dialog already open on it. The dialog's tab
// is the asking widget that the tests pass to FileViewing::open.
class FileViewerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, but TearDown still runs. The navigator is then
        // still null, which delete accepts.
        ASSERT_TRUE(dir.isValid());
        // The fake accepts only the schemes listed here. Tests clear the list to make a launch
        // fail.
        launcher->launchableSchemes = {QStringLiteral("file")};
        // The fixture keeps its own shared pointer to both fakes, so a test can still change and
        // read them after registering them, and even after the registry has let them go.
        PlatformRegistry::instance().set<Launcher>(launcher);
        PlatformRegistry::instance().set<PdfRenderer>(pdfRenderer);
        navigator = showNavigator(window, {800, 600}, new Page());
        // The viewer opens above an open dialog, as the documents tab's is.
        auto *tab = new QWidget();
        dialog = new TabHostDialog(QStringLiteral("Profil"), tab);
        navigator->showDialog(dialog, DialogOptions{true, DialogPlacement::FullScreen});
        context = tab;
    }

    void TearDown() override
    {
        // Deleted by hand while both fakes are still registered and the window still exists, so
        // that closing pages can still reach what they were using.
        delete navigator;
        // The registry is a singleton and outlives the test, so a fake left in it would leak into
        // the next one.
        PlatformRegistry::instance().remove<Launcher>();
        // One test removes the renderer itself, so this call must also cope with nothing being
        // registered.
        PlatformRegistry::instance().remove<PdfRenderer>();
    }

    // Writes the bytes into the test's own directory and returns the full path. A fatal assertion
    // is not possible in a function that returns a value, so a failed write is only recorded and
    // the path is returned all the same.
    QString file(const char *name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(TestFiles::write(path, bytes));
        return path;
    }

    // Null when the top of the navigator is something else, such as the dialog. Tests assert the
    // result before using it where an opening could have failed.
    FileViewer *openedViewer() const { return qobject_cast<FileViewer *>(navigator->top()); }

    // Declared first, so it is built before the other members and destroyed after them, and texts
    // stay available for as long as the widgets live.
    ScopedCatalogue catalogue;
    QTemporaryDir dir;
    std::shared_ptr<FakeLauncher> launcher = std::make_shared<FakeLauncher>();
    std::shared_ptr<FakePdfRenderer> pdfRenderer = std::make_shared<FakePdfRenderer>();
    QWidget window;
    Navigator *navigator = nullptr;
    QPointer<TabHostDialog> dialog;
    QPointer<QWidget> context;
};

// The stored and the shown name differ in some rows to prove that the shown one decides:
// "download" shown as "pdf" becomes a PDF page, "bild" shown as "png" an image page. The shown
// name never leads to another file: with "../../Bescheid.PDF" the viewer still holds the stored
// path.
TEST_F(FileViewerTest, PdfsAndImagesOpenOnTheirPageOverTheDialog)
{
    const struct
    {
        const char *stored;
        const char *shown;
        QByteArray bytes;
        FileViewer::Kind kind;
    } cases[] = {
        {"Bescheid (1).pdf", "../../Bescheid.PDF", TestFiles::pdf(3), FileViewer::Kind::Pdf},
        {"download", "pdf", TestFiles::pdf(1), FileViewer::Kind::Pdf},
        {"foto.JPEG", "foto.JPEG", TestFiles::image("jpeg"), FileViewer::Kind::Image},
        {"bild.webp", "bild.webp", TestFiles::image("webp"), FileViewer::Kind::Image},
        {"bild", "png", TestFiles::image("png"), FileViewer::Kind::Image},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.shown);
        ASSERT_FALSE(row.bytes.isEmpty()) << "Qt cannot write this format here";
        const QString path = file(row.stored, row.bytes);
        runTask(FileViewing::open(context, path, QString::fromLatin1(row.shown)));
        FileViewer *viewer = openedViewer();
        ASSERT_TRUE(viewer);
        EXPECT_EQ(viewer->kind(), row.kind);
        EXPECT_EQ(viewer->file(), path);
        // The title is the name the caller gave, not the one on disk.
        EXPECT_EQ(viewer->appBar()->title(), QString::fromLatin1(row.shown));
        EXPECT_EQ(viewer->externalButton()->accessibleName(), QStringLiteral("Extern öffnen"));
        if (row.kind == FileViewer::Kind::Pdf) {
            ASSERT_TRUE(viewer->pdfBody());
            EXPECT_FALSE(viewer->pdfBody()->isBroken());
        } else {
            ASSERT_TRUE(viewer->imageBody());
            EXPECT_FALSE(viewer->imageBody()->isBroken());
            // The images were made without giving a size, so 64 by 48 is the helper's default.
            // Reading it back shows that the picture was really decoded.
            EXPECT_EQ(viewer->imageBody()->imageSize(), QSize(64, 48));
        }
        // A kind with its own page must not reach the system as well. The list is not cleared
        // between rows, so a single launch fails this row and the ones after it.
        EXPECT_TRUE(launcher->launched.isEmpty());
        // Back returns to the dialog, still open.
        ASSERT_TRUE(navigator->maybePop());
        EXPECT_EQ(navigator->top(), dialog.data());
        EXPECT_TRUE(dialog->isVisible());
    }
}

// A file that cannot be read still gets its viewer page; the failure is told inside the page, not
// by refusing to open it.
TEST_F(FileViewerTest, UnreadableFilesShowTheirBrokenFace)
{
    runTask(FileViewing::open(context, file("bild.png", "Das ist kein Bild"),
                              QStringLiteral("bild.png")));
    FileViewer *viewer = openedViewer();
    ASSERT_TRUE(viewer && viewer->imageBody());
    EXPECT_TRUE(viewer->imageBody()->isBroken());
    bool shown = false;
    // Looks through all labels below the viewer, so the check does not depend on how the page is
    // laid out.
    for (const QLabel *label : viewer->findChildren<QLabel *>())
        shown = shown || label->text() == QStringLiteral("Bild konnte nicht geladen werden");
    EXPECT_TRUE(shown);
    navigator->pop();

    // The content starts like a PDF but has no document behind it, so a look at the first bytes
    // alone would not notice.
    runTask(FileViewing::open(context, file("kaputt.pdf", "%PDF-1.4 kaputt"),
                              QStringLiteral("kaputt.pdf")));
    viewer = openedViewer();
    ASSERT_TRUE(viewer && viewer->pdfBody());
    EXPECT_TRUE(viewer->pdfBody()->isBroken());
    shown = false;
    for (const QLabel *label : viewer->findChildren<QLabel *>())
        shown = shown || label->text() == catalogue.texts()->openError();
    EXPECT_TRUE(shown);
    navigator->pop();

    // Without a renderer that loads, a PDF shows the same broken face: said, never a crash.
    for (const bool registered : {true, false}) {
        // The first pass leaves a renderer registered that cannot load, the second leaves none at
        // all. The order matters: the removal is not undone, so the registered case has to come
        // first.
        pdfRenderer->unavailable = true;
        if (!registered)
            PlatformRegistry::instance().remove<PdfRenderer>();
        runTask(FileViewing::open(context, file("gut.pdf", TestFiles::pdf()),
                                  QStringLiteral("gut.pdf")));
        viewer = openedViewer();
        ASSERT_TRUE(viewer && viewer->pdfBody());
        EXPECT_TRUE(viewer->pdfBody()->isBroken());
        navigator->pop();
    }

    // A page made directly for another kind says it cannot show it.
    auto *unsupported = new FileViewer(file("a.tiff", "x"), QStringLiteral("a.tiff"));
    // Pushed by hand, because FileViewing::open gives such a file to the launcher and makes no
    // page for it.
    navigator->push(unsupported);
    shown = false;
    for (const QLabel *label : unsupported->findChildren<QLabel *>())
        shown = shown || label->text() == QStringLiteral("Nicht unterstütztes Format");
    EXPECT_TRUE(shown);
}

// Each row expects exactly one launch: the file itself if it is passive, otherwise the directory
// that holds it. "name." ends in a dot without an extension and is treated like README, so its
// plain text is opened.
TEST_F(FileViewerTest, OtherFilesGoToTheSystemOnlyWhenPassive)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
        bool opened; // else only its folder is shown
    } cases[] = {
        {"Antrag.docx", TestFiles::officeArchive(), true},
        {"README", "Bitte lesen\n", true},
        {"scan.tiff", TestFiles::image("tiff"), true},
        {"rechnung.txt", TestFiles::desktopEntry(), false},
        {"rechnung.docx", TestFiles::program(), false},
        {"werkzeug", TestFiles::program(), false},
        {"seite.html", "<html></html>", false},
        {"name.", "x", true},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // Cleared for each row, so that the count of one and the first entry below belong to this
        // row alone.
        launcher->launched.clear();
        const QString path = file(row.name, row.bytes);
        runTask(FileViewing::open(context, path, QString::fromLatin1(row.name)));
        EXPECT_EQ(navigator->top(), dialog.data()) << "no page for this kind";
        ASSERT_EQ(launcher->launched.size(), 1);
        EXPECT_EQ(launcher->launched.first(), QUrl::fromLocalFile(row.opened ? path : dir.path()));
    }

    // A launch that fails says so.
    launcher->launchableSchemes.clear();
    runTask(FileViewing::open(context, file("brief.odt", TestFiles::officeArchive()),
                              QStringLiteral("brief.odt")));
    EXPECT_TRUE(navigator->snackbar()->isShowing());
    EXPECT_EQ(navigator->snackbar()->text(), QStringLiteral("Fehler beim Öffnen"));
    EXPECT_EQ(navigator->snackbar()->kind(), Snackbar::Kind::Error);

    // Without a navigator, or once the asking view is gone, the caller hears of it.
    QWidget loose;
    const ServiceAnswer<void> unplaced = runTask(
        FileViewing::open(&loose, file("a.pdf", TestFiles::pdf()), QStringLiteral("a.pdf")));
    ASSERT_FALSE(unplaced.ok());
    EXPECT_FALSE(unplaced.failure().text().isEmpty());
    // Closes the dialog that holds the asking tab. The context is a QPointer, so once the tab is
    // deleted the call below passes null and not a dangling pointer.
    dialog->reject();
    const ServiceAnswer<void> gone = runTask(
        FileViewing::open(context, file("b.pdf", TestFiles::pdf()), QStringLiteral("b.pdf")));
    ASSERT_FALSE(gone.ok());
    EXPECT_FALSE(gone.failure().text().isEmpty());
}

// The button decides by name and content like FileViewing::open, not by the kind of page it sits
// on.
TEST_F(FileViewerTest, TheBarOpensExternallyByTheSameRule)
{
    const QString pdf = file("Bescheid.pdf", TestFiles::pdf());
    runTask(FileViewing::open(context, pdf, QStringLiteral("Bescheid.pdf")));
    FileViewer *viewer = openedViewer();
    ASSERT_TRUE(viewer);
    viewer->externalButton()->click();
    // The click gives the test nothing to wait on, unlike runTask, so the launch is polled for
    // with a limit of five seconds.
    ASSERT_TRUE(waitUntil([this] { return launcher->launched.size() == 1; }, 5s));
    EXPECT_EQ(launcher->launched.first(), QUrl::fromLocalFile(pdf));
    EXPECT_EQ(openedViewer(), viewer) << "the viewer stays open";

    // A picture that is really a program is only shown in its folder.
    launcher->launched.clear();
    runTask(FileViewing::open(context, file("foto.png", TestFiles::program()),
                              QStringLiteral("foto.png")));
    // The second viewer lies on top of the first, which was not closed, so this is the button of
    // foto.png.
    openedViewer()->externalButton()->click();
    ASSERT_TRUE(waitUntil([this] { return launcher->launched.size() == 1; }, 5s));
    EXPECT_EQ(launcher->launched.first(), QUrl::fromLocalFile(dir.path()));

    launcher->launchableSchemes.clear();
    openedViewer()->externalButton()->click();
    ASSERT_TRUE(waitUntil([this] { return navigator->snackbar()->isShowing(); }, 5s));
    EXPECT_EQ(navigator->snackbar()->text(), QStringLiteral("Fehler beim Öffnen"));
}

TEST_F(FileViewerTest, ImagesZoomWithinLimitsAndPan)
{
    // Larger than the 800 by 600 window in both directions, so fitting has to shrink it.
    const QString path = file("gross.png", TestFiles::image("png", 1600, 1200));
    runTask(FileViewing::open(context, path, QStringLiteral("gross.png")));
    ImageViewerBody *body = openedViewer()->imageBody();
    ASSERT_TRUE(body);
    // Lets pending layout and resize events run, so that the body has its final size before the
    // rectangle is read.
    QApplication::processEvents();
    // Fitted: the whole picture inside the body.
    const QRectF fitted = body->imageRect();
    EXPECT_LE(fitted.width(), body->width() + 0.5);
    EXPECT_LE(fitted.height(), body->height() + 0.5);
    EXPECT_TRUE(qFuzzyCompare(fitted.width() / fitted.height(), 1600.0 / 1200.0));

    // Thirty steps of 1.25 multiply to about 800 and the sixty steps of 0.8 below to about
    // 0.0000015. Both would run far past the limits if the zoom were not held at them.
    for (int i = 0; i < 30; ++i)
        body->zoomBy(1.25);
    EXPECT_DOUBLE_EQ(body->zoom(), ImageViewerBody::maximumZoom);
    for (int i = 0; i < 60; ++i)
        body->zoomBy(0.8);
    EXPECT_DOUBLE_EQ(body->zoom(), ImageViewerBody::minimumZoom);

    // The wheel zooms; a drag moves the enlarged picture; "0" fits again.
    body->fit();
    const QPointF at(body->width() / 2.0, body->height() / 2.0);
    // An angle of 240 is two wheel notches of 120. One step of 1.25 would stay below the 1.5
    // expected below; two give 1.5625.
    QWheelEvent wheel(at, body->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(body, &wheel);
    EXPECT_GT(body->zoom(), 1.5);
    const QRectF before = body->imageRect();
    QTest::mousePress(body, Qt::LeftButton, {}, at.toPoint());
    // Built by hand so that it carries the held left button in its button state. The causing
    // button is NoButton, as no button changes during a move.
    QMouseEvent move(QEvent::MouseMove, at + QPointF(40, 30),
                     body->mapToGlobal(at + QPointF(40, 30)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(body, &move);
    QTest::mouseRelease(body, Qt::LeftButton, {}, (at + QPointF(40, 30)).toPoint());
    // The picture follows the pointer pixel for pixel. Half a pixel is allowed because the press
    // position was rounded to whole pixels.
    EXPECT_NEAR(body->imageRect().left() - before.left(), 40, 0.5);
    EXPECT_NEAR(body->imageRect().top() - before.top(), 30, 0.5);
    QTest::keyClick(body, Qt::Key_0);
    // Zoom counts from the fitted size, not from the picture's own pixels: 1.0 means fitted,
    // although this picture is then drawn smaller than its 1600 by 1200.
    EXPECT_DOUBLE_EQ(body->zoom(), 1.0);
    QTest::keyClick(body, Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(body->zoom(), 1.25);
}

TEST_F(FileViewerTest, PdfsZoomWithCtrlAndTheWheel)
{
    runTask(FileViewing::open(context, file("a.pdf", TestFiles::pdf(2)), QStringLiteral("a.pdf")));
    PdfViewerBody *body = openedViewer()->pdfBody();
    ASSERT_TRUE(body && !body->isBroken());
    EXPECT_EQ(body->pageCount(), 2);
    const qreal start = body->zoom();
    // Both factors overshoot on purpose, and the zoom has to stop exactly at the limit.
    body->zoomBy(100);
    EXPECT_DOUBLE_EQ(body->zoom(), PdfViewerBody::maximumZoom);
    body->zoomBy(0.0001);
    EXPECT_DOUBLE_EQ(body->zoom(), PdfViewerBody::minimumZoom);
    // zoomBy multiplies, so the quotient of the wanted and the current zoom leads back from the
    // minimum to the start.
    body->zoomBy(start / body->zoom());
    // A scroll area receives its wheel events through its viewport, so the event is sent there and
    // not to the body.
    QWidget *viewport = body->findChild<QAbstractScrollArea *>()->viewport();
    const QPointF at(50, 50);
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    EXPECT_GT(body->zoom(), start);

    // "+" and "−" zoom by a step wherever the page has the focus, which the view takes.
    QApplication::setActiveWindow(&window);
    EXPECT_EQ(body->focusProxy(), body->view());
    const qreal before = body->zoom();
    QTest::keyClick(body->view(), Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(body->zoom(), before * 1.25);
    QTest::keyClick(body->view(), Qt::Key_Minus);
    // The minus step undoes the plus step, dividing by the same 1.25, so the pair leads back to
    // the earlier zoom.
    EXPECT_DOUBLE_EQ(body->zoom(), before);
}
