/*
 * Checks the page layout by plain arithmetic, then the scrolling view on a fake document that
 * draws nothing by itself. Painting the view makes it ask for the pieces it lacks, which gather in
 * the fake's pending list; deliver() hands them over in a chosen colour, and the next paint shows
 * them. The tests therefore set the order themselves: scroll or zoom, paint, look at what is
 * pending, deliver, and paint again.
 */
#include "support/fake_pdf_renderer.h"
#include "widgets/records/pdf_page_layout.h"
#include "widgets/records/pdf_page_view.h"

#include <QApplication>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// A4 in points. Every page of the fake document has this size, so the helper below can derive its
// factor from it.
constexpr QSizeF kA4(595, 842);

// Where a piece lands in the viewport, in logical pixels.
QRectF tileInViewport(const PdfPageView &view, const PdfTile &tile)
{
    const QRect page = view.pageRectInViewport(tile.page);
    // A piece's rectangle is in pixels of the page drawn at the piece's own scale, which need not
    // be the size on screen. With a page 595 pixels wide on screen and a scale of 2, the factor is
    // 595 / 1190 = 0.5, so a piece starting at 512 lands 256 pixels from the page's left edge.
    const qreal factor = page.width() / (kA4.width() * tile.scale);
    return QRectF(page.left() + tile.rect.left() * factor, page.top() + tile.rect.top() * factor,
                  tile.rect.width() * factor, tile.rect.height() * factor);
}

QSet<int> pagesOf(const QList<PdfTile> &tiles)
{
    QSet<int> pages;
    for (const PdfTile &tile : tiles)
        pages.insert(tile.page);
    return pages;
}

} // namespace

TEST(PdfPageLayout, PagesStackCentredAndAreFoundByHeight)
{
    PdfPageLayout layout;
    // Portrait, landscape, portrait: 100 by 200, 200 by 100, 100 by 200 pixels.
    layout.setPageSizes({QSizeF(50, 100), QSizeF(100, 50), QSizeF(50, 100)});
    layout.setPixelsPerPoint(2.0);
    const int m = PdfPageLayout::margin;
    const int s = PdfPageLayout::spacing;
    // The width is that of the widest page plus both margins. The height is 200 + 100 + 200, the
    // two gaps between three pages, and both margins.
    EXPECT_EQ(layout.documentSize(), QSize(200 + 2 * m, 500 + 2 * s + 2 * m));
    // A page 100 wide is centred in the widest page's 200, which leaves 50 on each side.
    EXPECT_EQ(layout.pageRect(0), QRect(m + 50, m, 100, 200));
    EXPECT_EQ(layout.pageRect(1), QRect(m, m + 200 + s, 200, 100));
    // A wider viewport centres the pages in it.
    layout.setViewportWidth(1000);
    // The page covers 400 to 599 in the 1000 pixels, and QRect's whole-number centre of that is
    // 499.
    EXPECT_EQ(layout.pageRect(1).center().x(), 499);

    // No page is told by a last index one below the first, such as 1 and 0 in the first gap, so a
    // loop from first to last does not run at all.
    const struct
    {
        QRect area;
        int first;
        int last;
    } cases[] = {
        {QRect(0, 0, 10, m - 1), 0, -1},    // the margin above: no page
        {QRect(0, 0, 10, m + 1), 0, 0},     // the first page's top row
        {QRect(0, m + 200, 10, s), 1, 0},   // only the gap between pages
        {QRect(0, m + 150, 10, 100), 0, 1}, // across the gap
        {QRect(0, 0, 10, 10'000), 0, 2},    // everything
        {QRect(0, 10'000, 10, 100), 3, 2},  // below the document
    };
    for (const auto &row : cases) {
        const auto [first, last] = layout.pagesIn(row.area);
        EXPECT_EQ(first, row.first) << row.area.y() << "+" << row.area.height();
        EXPECT_EQ(last, row.last) << row.area.y() << "+" << row.area.height();
    }
    // Unlike pagesIn, pageAt gives a page here even where there is none: the first one above the
    // document, the one before a gap, the last one below the end.
    EXPECT_EQ(layout.pageAt(0), 0);
    EXPECT_EQ(layout.pageAt(m + 205), 0); // in the gap below the first page
    EXPECT_EQ(layout.pageAt(m + 200 + s + 1), 1);
    EXPECT_EQ(layout.pageAt(100'000), 2);
}

class PdfPageViewTest : public ::testing::Test
{
protected:
    // The assertion is inside a helper, so a window that never shows ends only this function and
    // not the calling test. The final paint sends the first requests.
    void open(int pages, QSize size = {800, 600})
    {
        auto document = std::make_unique<FakePdfDocument>(QList<QSizeF>(pages, kA4));
        // Taken before the move, which leaves the unique pointer empty.
        fake = document.get();
        view = std::make_unique<PdfPageView>(std::move(document));
        view->resize(size);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        paint();
    }

    // Paints the viewport now, as the window would.
    QImage paint() { return view->viewport()->grab().toImage(); }

    QScrollBar *bar() const { return view->verticalScrollBar(); }
    // The viewport position plus the scroll value does not depend on where the view is scrolled: a
    // page top at -200 with the bar at 900 is at 700. The result can therefore serve as a scroll
    // target.
    int documentY(int page) const { return view->pageRectInViewport(page).top() + bar()->value(); }

    void expectOnlyVisiblePiecesAsked()
    {
        const QRectF shown(view->viewport()->rect());
        // Without this the loop would pass with nothing asked at all.
        ASSERT_FALSE(fake->pending.isEmpty());
        for (const PdfTile &tile : fake->pending) {
            EXPECT_TRUE(tileInViewport(*view, tile).intersects(shown))
                << "page " << tile.page << " at " << tile.rect.x() << "," << tile.rect.y();
            EXPECT_LE(tile.rect.width(), PdfPageView::tileSize);
            EXPECT_LE(tile.rect.height(), PdfPageView::tileSize);
        }
    }

    // Points into the document that the view owns, so it is valid only as long as the view lives.
    FakePdfDocument *fake = nullptr;
    std::unique_ptr<PdfPageView> view;
};

TEST_F(PdfPageViewTest, OnlyWhatShowsIsAskedForAndAJumpDropsTheRest)
{
    // So many pages that asking for more than the screen shows would stand out.
    open(300);
    expectOnlyVisiblePiecesAsked();
    EXPECT_EQ(pagesOf(fake->pending), QSet<int>{0});

    // Far down: what the first screen still waited for is no longer asked.
    bar()->setValue(documentY(150) + 300);
    paint();
    expectOnlyVisiblePiecesAsked();
    EXPECT_EQ(pagesOf(fake->pending), QSet<int>{150});

    // Across a page break: the end of one page and the start of the next.
    bar()->setValue(documentY(151) - 300);
    // The top of page 151 is now 300 pixels below the viewport's top, about halfway down, so both
    // pages show.
    paint();
    expectOnlyVisiblePiecesAsked();
    EXPECT_EQ(pagesOf(fake->pending), (QSet<int>{150, 151}));

    // Drawn pieces are not asked again.
    fake->deliver();
    paint();
    EXPECT_TRUE(fake->pending.isEmpty());
    const int requests = fake->requests;
    paint();
    EXPECT_EQ(fake->requests, requests) << "an unchanged screen asks nothing";
}

TEST_F(PdfPageViewTest, DrawnPiecesShowOnWhitePagesOnAGreyGroundAndTheCacheStaysBounded)
{
    open(300, {1200, 700});
    const QRgb ground = view->palette().color(QPalette::Dark).rgb();
    const QRect page = view->pageRectInViewport(0);
    // Centred, with the ground on both sides; white until drawn.
    EXPECT_NEAR(page.center().x(), view->viewport()->width() / 2, 1);
    QImage shot = paint();
    // Halfway between the window's left edge and the page; the right side is sampled the same way
    // further down.
    EXPECT_EQ(shot.pixel(page.left() / 2, 300), ground);
    EXPECT_EQ(shot.pixelColor(page.center().x(), 300), QColor(Qt::white));
    fake->deliver(Qt::blue);
    shot = paint();
    EXPECT_EQ(shot.pixelColor(page.center().x(), 300), QColor(Qt::blue));
    EXPECT_EQ(shot.pixel((page.right() + view->viewport()->width()) / 2, 300), ground);

    // Through the whole document, each screen drawn: the cache never holds more than its bound,
    // though far more was drawn.
    EXPECT_EQ(view->cacheLimit(), PdfPageView::minimumCacheBytes);
    qint64 drawnBytes = 0;
    // The scroll bar holds its value at the maximum, so the last step may be shorter and the loop
    // ends.
    while (bar()->value() < bar()->maximum()) {
        bar()->setValue(bar()->value() + bar()->pageStep());
        paint();
        // Counted before the delivery, which empties the pending list. Each pixel is taken as four
        // bytes.
        for (const PdfTile &tile : fake->pending)
            drawnBytes += qint64(tile.rect.width()) * tile.rect.height() * 4;
        fake->deliver();
        paint();
        // The pieces of the current screen must survive the trimming of the cache, or this paint
        // would ask for them again.
        ASSERT_TRUE(fake->pending.isEmpty());
        ASSERT_LE(view->cachedBytes(), view->cacheLimit());
    }
    // Proves that the bound was put to the test, as more than four times its size was drawn. The
    // next check proves that the cache is really filled and not merely emptied each time.
    EXPECT_GT(drawnBytes, 4 * view->cacheLimit());
    EXPECT_GT(view->cachedBytes(), view->cacheLimit() / 2);
    EXPECT_TRUE(pagesOf(fake->delivered).contains(299));
}

TEST_F(PdfPageViewTest, ZoomStaysWithinItsLimitsAndKeepsTheSpotUnderTheAnchor)
{
    open(20);
    view->setZoom(100);
    EXPECT_DOUBLE_EQ(view->zoom(), PdfPageView::maximumZoom);
    view->setZoom(0.0001);
    EXPECT_DOUBLE_EQ(view->zoom(), PdfPageView::minimumZoom);
    view->setZoom(1.0);

    // Right to left as left to right: a page is not mirrored.
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        view->setLayoutDirection(direction);
        view->setZoom(1.5);
        // Wider than the window, the page starts at its left edge.
        view->horizontalScrollBar()->setValue(0);
        EXPECT_EQ(view->pageRectInViewport(0).left(), PdfPageLayout::margin);
        QTest::keyClick(view.get(), Qt::Key_Right);
        // The key moves the page 20 pixels to the left in both layout directions, so scrolling is
        // not mirrored either.
        EXPECT_EQ(view->pageRectInViewport(0).left(), PdfPageLayout::margin - 20);
        bar()->setValue(documentY(5) + 200);
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum() / 3);
        for (const qreal zoom : {3.0, 1.25}) {
            // Off the middle of the viewport, so that a zoom about the centre would fail.
            const QPointF anchor(420, 250);
            const QRect before = view->pageRectInViewport(5);
            ASSERT_TRUE(before.contains(anchor.toPoint()));
            // The anchor's place as a share of the page is independent of the zoom. After zooming,
            // the same share of the new rectangle has to lie under the anchor again.
            const QPointF fraction((anchor.x() - before.left()) / before.width(),
                                   (anchor.y() - before.top()) / before.height());
            view->setZoom(zoom, anchor);
            const QRect after = view->pageRectInViewport(5);
            EXPECT_NEAR(after.left() + fraction.x() * after.width(), anchor.x(), 1.5);
            EXPECT_NEAR(after.top() + fraction.y() * after.height(), anchor.y(), 1.5);
            // The first pass goes from 1.5 to 3.0, a ratio of 2; the second from 3.0 to 1.25,
            // about 0.417.
            EXPECT_NEAR(after.width() / qreal(before.width()), zoom / (zoom == 3.0 ? 1.5 : 3.0),
                        0.01);
        }
    }
}

TEST_F(PdfPageViewTest, AfterAZoomThePreviousPiecesStandInUntilTheNewOnesArrive)
{
    open(3);
    fake->deliver(Qt::blue);
    paint();
    view->setZoom(1.25);
    const QImage shot = paint();
    // The new pieces are still undelivered, so the blue found below can only come from the old
    // ones, scaled.
    ASSERT_FALSE(fake->pending.isEmpty()) << "the new size is asked for";
    // Cut to the viewport, so that the sampled centre is a pixel on screen.
    const QRect page = view->pageRectInViewport(0) & view->viewport()->rect();
    EXPECT_EQ(shot.pixelColor(page.center()), QColor(Qt::blue));
    fake->deliver(Qt::red);
    EXPECT_EQ(paint().pixelColor(page.center()), QColor(Qt::red));
}

TEST_F(PdfPageViewTest, KeysAndTheWheelScrollCtrlAndTheWheelZoom)
{
    open(10);
    view->setFocus();
    const int page = bar()->pageStep();
    const int step = bar()->singleStep();
    ASSERT_EQ(page, view->viewport()->height());
    // The rows build on each other: each key starts where the one before left the bar. Page Down
    // and Space reach two pages, Shift+Space goes back to one, and Home leaves the bar at 0 for
    // the wheel check below.
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int expected; // -1: the end
    } keys[] = {
        {Qt::Key_PageDown, Qt::NoModifier, page}, {Qt::Key_Space, Qt::NoModifier, 2 * page},
        {Qt::Key_Space, Qt::ShiftModifier, page}, {Qt::Key_Down, Qt::NoModifier, page + step},
        {Qt::Key_Up, Qt::NoModifier, page},       {Qt::Key_PageUp, Qt::NoModifier, 0},
        {Qt::Key_End, Qt::NoModifier, -1},        {Qt::Key_Home, Qt::NoModifier, 0},
    };
    for (const auto &row : keys) {
        QTest::keyClick(view.get(), row.key, row.modifiers);
        EXPECT_EQ(bar()->value(), row.expected < 0 ? bar()->maximum() : row.expected)
            << QKeySequence(row.key | row.modifiers).toString().toStdString();
    }

    const QPointF at(400, 300);
    // A negative angle scrolls down. As the bar was at 0, any value above it comes from this
    // event.
    QWheelEvent down(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &down);
    EXPECT_GT(bar()->value(), 0);
    EXPECT_DOUBLE_EQ(view->zoom(), 1.0);
    // The same single notch with Ctrl held changes the zoom by one step of 1.25.
    QWheelEvent zoomIn(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120),
                       Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &zoomIn);
    EXPECT_DOUBLE_EQ(view->zoom(), 1.25);
}
