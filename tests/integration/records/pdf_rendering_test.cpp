// The file viewer's PDF pages drawn by the real renderer: the Poppler plug-in, loaded as the
// host loads it when the first PDF opens.
#include "plugins/linux_pdf_renderer.h"
#include "services/platform/pdf_document.h"
#include "services/platform/platform_registry.h"
#include "support/pdf_fixtures.h"
#include "support/run_task.h"
#include "support/test_files.h"
#include "widgets/records/pdf_page_view.h"
#include "widgets/records/pdf_viewer_body.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

class PdfRenderingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        PlatformRegistry::instance().set<PdfRenderer>(std::make_shared<LinuxPdfRenderer>());
    }

    void TearDown() override { PlatformRegistry::instance().remove<PdfRenderer>(); }

    QString file(const char *name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(TestFiles::write(path, bytes));
        return path;
    }

    static std::unique_ptr<PdfViewerBody> show(const QString &path, QSize size)
    {
        auto body = std::make_unique<PdfViewerBody>(path);
        body->resize(size);
        body->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(body.get()));
        return body;
    }

    // Paints until everything shown is drawn; the last picture of the viewport.
    static QImage settled(PdfPageView *view)
    {
        QImage shot;
        EXPECT_TRUE(waitUntil(
            [&] {
                shot = view->viewport()->grab().toImage();
                return view->pendingTiles().isEmpty();
            },
            30s));
        return shot.convertToFormat(QImage::Format_RGB32);
    }

    static bool mapped(const char *library) { return !mappedPath(library).isEmpty(); }

    // The file of a library mapped into this process, found by a piece of its name.
    static QString mappedPath(const char *library)
    {
        QFile maps(QStringLiteral("/proc/self/maps"));
        if (!maps.open(QIODevice::ReadOnly))
            return {};
        for (const QByteArray &line : maps.readAll().split('\n')) {
            if (line.contains(library))
                return QString::fromLocal8Bit(line.mid(line.indexOf('/')));
        }
        return {};
    }

    // The functions a library exports, by their mangled names, but the standard library's
    // templates, which every library built with it carries alike.
    static QSet<QString> exportedFunctions(const QString &library)
    {
        QProcess nm;
        nm.start(QStringLiteral("nm"),
                 {QStringLiteral("-D"), QStringLiteral("--defined-only"), library});
        EXPECT_TRUE(nm.waitForFinished(30000));
        QSet<QString> names;
        for (const QString &line : QString::fromLatin1(nm.readAllStandardOutput()).split('\n')) {
            const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (fields.size() != 3 || (fields.at(1) != "T" && fields.at(1) != "W"))
                continue;
            const QString &name = fields.at(2);
            if (!name.startsWith("_ZNSt") && !name.startsWith("_ZNKSt") && !name.startsWith("_ZSt")
                && !name.startsWith("_ZN9__gnu_cxx"))
                names.insert(name);
        }
        return names;
    }

    QTemporaryDir dir;
};

TEST_F(PdfRenderingTest, FilledFormFieldsAndAnnotationsAreDrawn)
{
    const PdfFixtures::FormPage form = PdfFixtures::filledForm();
    // The whole A4 page in view.
    const auto filled = show(file("antrag.pdf", form.pdf), {900, 1200});
    const auto blank = show(file("leer.pdf", PdfFixtures::blankForm()), {900, 1200});
    ASSERT_FALSE(filled->isBroken());
    ASSERT_FALSE(blank->isBroken());
    const QImage filledShot = settled(filled->view());
    const QImage blankShot = settled(blank->view());
    const QRect page = filled->view()->pageRectInViewport(0);
    ASSERT_EQ(page, blank->view()->pageRectInViewport(0));
    ASSERT_TRUE(filled->view()->viewport()->rect().contains(page));

    const qreal perPoint = page.width() / form.pageSize.width();
    auto differing = [&](const QRectF &points) {
        const QRect area =
            QRectF(page.left() + points.left() * perPoint, page.top() + points.top() * perPoint,
                   points.width() * perPoint, points.height() * perPoint)
                .toAlignedRect();
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                count += filledShot.pixel(x, y) != blankShot.pixel(x, y) ? 1 : 0;
        }
        return std::pair{count, area.width() * area.height()};
    };
    const struct
    {
        const char *item;
        QRectF rect;
    } items[] = {
        {"text field with its value", form.textField},
        {"checked check box", form.checkBox},
        {"highlight", form.highlight},
        {"note", form.note},
    };
    for (const auto &row : items) {
        const auto [count, pixels] = differing(row.rect);
        EXPECT_GT(count, pixels / 10) << row.item << ": " << count << " of " << pixels;
    }
    // The printed heading is drawn alike on both: the differences are the form's and the notes'.
    const auto [headingDiffers, headingPixels] = differing(QRectF(60, 40, 400, 40));
    EXPECT_GT(headingPixels, 0);
    EXPECT_EQ(headingDiffers, 0);
    // The value itself: dark blue text inside the field.
    bool valueInk = false;
    const QRect field =
        QRectF(page.left() + form.textField.left() * perPoint,
               page.top() + form.textField.top() * perPoint, form.textField.width() * perPoint,
               form.textField.height() * perPoint)
            .toAlignedRect();
    for (int x = field.left(); x <= field.right() && !valueInk; ++x) {
        const QColor ink = filledShot.pixelColor(x, field.center().y());
        valueInk = ink.blue() > 100 && ink.red() < 80 && ink.green() < 80;
    }
    EXPECT_TRUE(valueInk);

    // Zoomed in on the check box, its mark is drawn again at the new size.
    const QPointF box = QPointF(page.topLeft()) + form.checkBox.center() * perPoint;
    filled->view()->setZoom(8.0, box);
    const QImage zoomed = settled(filled->view());
    int dark = 0;
    const QRect around(box.toPoint() - QPoint(40, 40), QSize(80, 80));
    for (int y = around.top(); y <= around.bottom(); ++y) {
        for (int x = around.left(); x <= around.right(); ++x)
            dark += qGray(zoomed.pixel(x, y)) < 100 ? 1 : 0;
    }
    EXPECT_GT(dark, 200) << "the check mark, about 90 pixels wide at eight times";
}

TEST_F(PdfRenderingTest, ALongDocumentDrawsOnlyWhatShowsAsItScrolls)
{
    const auto body = show(file("lang.pdf", TestFiles::pdf(300)), {800, 600});
    ASSERT_FALSE(body->isBroken());
    ASSERT_EQ(body->pageCount(), 300);
    PdfPageView *view = body->view();
    QList<PdfTile> drawn;
    QObject::connect(view->document(), &PdfDocument::tileRendered, view,
                     [&drawn](const PdfTile &tile, const QImage &image) {
                         EXPECT_EQ(image.size(), tile.rect.size());
                         drawn.append(tile);
                     });
    const QRectF shown(view->viewport()->rect());
    auto expectDrawnShown = [&](const char *when) {
        SCOPED_TRACE(when);
        EXPECT_FALSE(drawn.isEmpty());
        for (const PdfTile &tile : drawn) {
            const QRect page = view->pageRectInViewport(tile.page);
            const qreal factor =
                page.width() / (view->document()->pageSize(tile.page).width() * tile.scale);
            const QRectF area(page.left() + tile.rect.left() * factor,
                              page.top() + tile.rect.top() * factor, tile.rect.width() * factor,
                              tile.rect.height() * factor);
            EXPECT_TRUE(area.intersects(shown)) << "page " << tile.page;
        }
    };

    settled(view);
    expectDrawnShown("opened");
    int total = int(drawn.size());

    // To the end, then page by page back up, then with the wheel.
    QTest::keyClick(view, Qt::Key_End);
    drawn.clear();
    settled(view);
    expectDrawnShown("at the end");
    QSet<int> pages;
    for (const PdfTile &tile : drawn)
        pages.insert(tile.page);
    EXPECT_EQ(pages, QSet<int>{299});
    total += int(drawn.size());
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(view, Qt::Key_PageUp);
        drawn.clear();
        settled(view);
        expectDrawnShown("a page up");
        total += int(drawn.size());
    }
    const int before = view->verticalScrollBar()->value();
    QTest::keyClick(view, Qt::Key_Down);
    drawn.clear();
    settled(view);
    EXPECT_GT(view->verticalScrollBar()->value(), before);
    total += int(drawn.size());
    // Some 300 A4 pages of six pieces each; a few screens' worth were drawn.
    EXPECT_LT(total, 60);
    EXPECT_LE(view->cachedBytes(), view->cacheLimit());
}

TEST_F(PdfRenderingTest, UnreadableFilesShowTheBrokenFace)
{
    QByteArray truncated = TestFiles::pdf(2);
    truncated.truncate(truncated.size() / 3);
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"leer.pdf", QByteArray()},
        {"kaputt.pdf", "%PDF-1.4 kaputt"},
        {"halb.pdf", truncated},
        {"bild.pdf", TestFiles::image("png")},
    };
    for (const auto &row : cases) {
        const PdfViewerBody body(file(row.name, row.bytes));
        EXPECT_TRUE(body.isBroken()) << row.name;
        EXPECT_EQ(body.pageCount(), 0) << row.name;
    }
}

// Poppler calls its own exported functions through the global scope, where the app's code
// comes first (libApp.so in the host program; here the test program, which exports what the
// library exports): a function of the app's with the same name would run instead (the app's
// "Page" widget once destroyed Poppler's pages).
TEST_F(PdfRenderingTest, TheAppLibraryTakesOverNoneOfPopplersFunctions)
{
    const PdfViewerBody body(file("a.pdf", TestFiles::pdf(1)));
    const QString poppler = mappedPath("/libpoppler.so");
    ASSERT_FALSE(poppler.isEmpty());
    const QSet<QString> popplers = exportedFunctions(poppler);
    ASSERT_GT(popplers.size(), 1000);
    for (const QString &app :
         {QStringLiteral(KALVORO_APP_LIBRARY), QCoreApplication::applicationFilePath()}) {
        const QSet<QString> exported = exportedFunctions(app);
        EXPECT_FALSE(exported.isEmpty()) << app.toStdString();
        const QSet<QString> shared = exported & popplers;
        EXPECT_TRUE(shared.isEmpty())
            << app.toStdString() << ": "
            << QStringList(shared.cbegin(), shared.cend()).join(QStringLiteral(", ")).toStdString();
    }
}

// Nothing of Poppler is in the process until the first PDF opens: the renderer is a plug-in.
TEST_F(PdfRenderingTest, PopplerIsMappedOnlyOnceAPdfOpens)
{
    EXPECT_FALSE(mapped("libpoppler"));
    const PdfViewerBody body(file("a.pdf", TestFiles::pdf(1)));
    EXPECT_FALSE(body.isBroken());
    EXPECT_TRUE(mapped("libpoppler"));
    EXPECT_FALSE(mapped("libQt6Pdf"));
}
