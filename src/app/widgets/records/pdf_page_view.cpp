#include "widgets/records/pdf_page_view.h"

#include "services/platform/pdf_document.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kScrollStep = 20;
constexpr qreal kWheelZoomStep = 1.25;
// A stand-in drawn from pieces more than this many times larger or smaller is not worth the
// pieces it would have to look up.
constexpr qreal kStandInRange = 8.0;

// The pieces of a page `device` pixels large that cover `wanted` (device pixels of the page):
// each one's rectangle, row by row.
QList<QRect> pdfTilesCovering(const QRectF &wanted, QSize device, int side)
{
    const int lastColumn = (device.width() - 1) / side;
    const int lastRow = (device.height() - 1) / side;
    const int firstColumn = std::clamp(int(wanted.left()) / side, 0, lastColumn);
    const int toColumn = std::clamp(int(std::ceil(wanted.right()) - 1) / side, 0, lastColumn);
    const int firstRow = std::clamp(int(wanted.top()) / side, 0, lastRow);
    const int toRow = std::clamp(int(std::ceil(wanted.bottom()) - 1) / side, 0, lastRow);
    QList<QRect> rects;
    for (int row = firstRow; row <= toRow; ++row) {
        for (int column = firstColumn; column <= toColumn; ++column) {
            rects.append(QRect(column * side, row * side,
                               std::min(side, device.width() - column * side),
                               std::min(side, device.height() - row * side)));
        }
    }
    return rects;
}

// Where a piece of a page lands in the viewport: `pageRect` is the page there, `device` its size
// in the piece's pixels.
QRectF pdfTileTarget(const QRect &rect, const QRect &pageRect, QSize device)
{
    const qreal x = qreal(pageRect.width()) / device.width();
    const qreal y = qreal(pageRect.height()) / device.height();
    return QRectF(pageRect.left() + rect.left() * x, pageRect.top() + rect.top() * y,
                  rect.width() * x, rect.height() * y);
}

} // namespace

PdfPageView::PdfPageView(std::unique_ptr<PdfDocument> document, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_document(std::move(document))
    , m_tiles(minimumCacheBytes)
{
    setFrameShape(QFrame::NoFrame);
    QList<QSizeF> sizes;
    for (int page = 0; page < m_document->pageCount(); ++page)
        sizes.append(m_document->pageSize(page));
    m_layout.setPageSizes(std::move(sizes));
    m_layout.setPixelsPerPoint(pixelsPerPoint());
    connect(m_document.get(), &PdfDocument::tileRendered, this, &PdfPageView::tileArrived);
    // A page is not mirrored in a right-to-left window: across, the document reads as it was
    // made, from its left edge, and its bar with it.
    horizontalScrollBar()->setLayoutDirection(Qt::LeftToRight);
    horizontalScrollBar()->setSingleStep(kScrollStep);
    verticalScrollBar()->setSingleStep(kScrollStep);
    updateLayout();
}

PdfPageView::~PdfPageView() = default;

int PdfPageView::pageCount() const
{
    return m_document->pageCount();
}

qreal PdfPageView::pixelsPerPoint() const
{
    return m_zoom * logicalDpiX() / 72.0;
}

qreal PdfPageView::deviceScale() const
{
    return pixelsPerPoint() * viewport()->devicePixelRatioF();
}

QSize PdfPageView::devicePageSize(int page, qreal scale) const
{
    const QSizeF points = m_document->pageSize(page);
    return QSize(std::max(1, int(std::lround(points.width() * scale))),
                 std::max(1, int(std::lround(points.height() * scale))));
}

QPoint PdfPageView::scrollOffset() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void PdfPageView::scrollTo(QPoint offset)
{
    horizontalScrollBar()->setValue(offset.x());
    verticalScrollBar()->setValue(offset.y());
}

QRect PdfPageView::pageRectInViewport(int page) const
{
    return m_layout.pageRect(page).translated(-scrollOffset());
}

void PdfPageView::setZoom(qreal zoom, std::optional<QPointF> anchor)
{
    zoom = std::clamp(zoom, minimumZoom, maximumZoom);
    if (qFuzzyCompare(zoom, m_zoom))
        return;
    // The spot under the anchor, as a page and a point on it.
    const QPointF at = anchor.value_or(QPointF(viewport()->rect().center()));
    const QPointF inDocument = at + QPointF(scrollOffset());
    const int page = m_layout.pageAt(int(inDocument.y()));
    const QPointF onPage =
        (inDocument - QPointF(m_layout.pageRect(page).topLeft())) / pixelsPerPoint();

    m_previousScale = deviceScale();
    m_zoom = zoom;
    m_layout.setPixelsPerPoint(pixelsPerPoint());
    updateLayout();
    const QPointF moved = QPointF(m_layout.pageRect(page).topLeft()) + onPage * pixelsPerPoint();
    scrollTo(QPoint(int(std::lround(moved.x() - at.x())), int(std::lround(moved.y() - at.y()))));
    viewport()->update();
}

void PdfPageView::updateLayout()
{
    m_layout.setViewportWidth(viewport()->width());
    const QSize document = m_layout.documentSize();
    const QSize shown = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, document.width() - shown.width()));
    horizontalScrollBar()->setPageStep(shown.width());
    verticalScrollBar()->setRange(0, std::max(0, document.height() - shown.height()));
    verticalScrollBar()->setPageStep(shown.height());
    // Room for three screens of pieces, so what shows always fits with what was just shown.
    const qreal ratio = viewport()->devicePixelRatioF();
    const qsizetype screen = qsizetype(std::ceil(shown.width() * ratio) + 2 * tileSize)
                             * qsizetype(std::ceil(shown.height() * ratio) + 2 * tileSize) * 4;
    m_tiles.setMaxCost(std::max(minimumCacheBytes, 3 * screen));
}

void PdfPageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateLayout();
}

void PdfPageView::scrollContentsBy(int, int)
{
    viewport()->update();
}

void PdfPageView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        const int steps = event->angleDelta().y();
        if (steps != 0)
            setZoom(m_zoom * std::pow(kWheelZoomStep, steps / 120.0), event->position());
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void PdfPageView::keyPressEvent(QKeyEvent *event)
{
    QScrollBar *bar = verticalScrollBar();
    switch (event->key()) {
    case Qt::Key_Home:
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        return;
    case Qt::Key_End:
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        horizontalScrollBar()->triggerAction(event->key() == Qt::Key_Left
                                                 ? QAbstractSlider::SliderSingleStepSub
                                                 : QAbstractSlider::SliderSingleStepAdd);
        return;
    case Qt::Key_Space:
        bar->triggerAction(event->modifiers() & Qt::ShiftModifier
                               ? QAbstractSlider::SliderPageStepSub
                               : QAbstractSlider::SliderPageStepAdd);
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void PdfPageView::tileArrived(const PdfTile &tile, const QImage &image)
{
    auto *kept = new QImage(image);
    kept->setDevicePixelRatio(1.0);
    m_tiles.insert(tile, kept, image.sizeInBytes());
    if (qFuzzyCompare(tile.scale, deviceScale()))
        viewport()->update(pageRectInViewport(tile.page));
}

void PdfPageView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().brush(QPalette::Dark));
    const QRect shown(scrollOffset(), viewport()->size());
    const auto [first, last] = m_layout.pagesIn(shown);
    QList<PdfTile> missing;
    for (int page = first; page <= last; ++page)
        paintPage(painter, page, missing);
    // Asked again only when it changed: a new request drops what the last one still waits for.
    if (missing != m_requested) {
        m_requested = missing;
        m_document->render(missing);
    }
}

void PdfPageView::paintPage(QPainter &painter, int page, QList<PdfTile> &missing)
{
    const QRect pageRect = pageRectInViewport(page);
    painter.fillRect(pageRect, Qt::white);
    const QRect shown = pageRect & viewport()->rect();
    if (shown.isEmpty())
        return;
    const qreal scale = deviceScale();
    const QSize device = devicePageSize(page, scale);
    // The shown part in the pieces' device pixels: from its first pixel's start to its last
    // pixel's end.
    const qreal toDeviceX = device.width() / qreal(pageRect.width());
    const qreal toDeviceY = device.height() / qreal(pageRect.height());
    const QRect onPage = shown.translated(-pageRect.topLeft());
    const QRectF wanted(
        QPointF(onPage.left() * toDeviceX, onPage.top() * toDeviceY),
        QPointF((onPage.right() + 1) * toDeviceX, (onPage.bottom() + 1) * toDeviceY));
    for (const QRect &rect : pdfTilesCovering(wanted, device, tileSize)) {
        const PdfTile tile{page, scale, rect};
        const QRectF target = pdfTileTarget(rect, pageRect, device);
        if (const QImage *image = m_tiles.object(tile)) {
            painter.drawImage(target, *image);
        } else {
            paintStandIn(painter, tile, pageRect, target);
            missing.append(tile);
        }
    }
}

void PdfPageView::paintStandIn(QPainter &painter, const PdfTile &tile, const QRect &pageRect,
                               const QRectF &target)
{
    const qreal previous = m_previousScale;
    if (previous <= 0 || qFuzzyCompare(previous, tile.scale)
        || previous / tile.scale > kStandInRange || tile.scale / previous > kStandInRange)
        return;
    // The same part of the page in the pieces of the previous scale.
    const qreal factor = previous / tile.scale;
    const QSize device = devicePageSize(tile.page, previous);
    const QRectF wanted(tile.rect.left() * factor, tile.rect.top() * factor,
                        tile.rect.width() * factor, tile.rect.height() * factor);
    painter.save();
    painter.setClipRect(target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const QRect &rect : pdfTilesCovering(wanted, device, tileSize)) {
        if (const QImage *image = m_tiles.object(PdfTile{tile.page, previous, rect}))
            painter.drawImage(pdfTileTarget(rect, pageRect, device), *image);
    }
    painter.restore();
}
