#pragma once

#include "services/platform/pdf_tile.h"
#include "widgets/records/pdf_page_layout.h"

#include <QAbstractScrollArea>
#include <QCache>
#include <QImage>
#include <QList>

#include <memory>
#include <optional>

class PdfDocument;

// A PDF's pages one below the other on a grey ground, each centred, scrolled by the wheel and
// the keys (arrows, Page Up/Down, Space, Home, End); Ctrl with the wheel zooms about the
// pointer. Pages are never mirrored, also not in a right-to-left window. Only what shows is
// drawn: the visible part of each page is asked of the document in square pieces, which it
// draws off the GUI thread, and the drawn pieces are kept in a cache of bounded size. Until a
// piece arrives its page shows white, or the same spot at the previous zoom, enlarged or
// reduced.
class PdfPageView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit PdfPageView(std::unique_ptr<PdfDocument> document, QWidget *parent = nullptr);
    ~PdfPageView() override;

    static constexpr qreal minimumZoom = 0.25;
    static constexpr qreal maximumZoom = 8.0;
    // The side of a piece, in device pixels.
    static constexpr int tileSize = 512;
    // The least the cache may hold; a larger window raises it to three screens' worth.
    static constexpr qsizetype minimumCacheBytes = qsizetype(64) << 20;

    PdfDocument *document() const { return m_document.get(); }
    int pageCount() const;
    qreal zoom() const { return m_zoom; }
    // Zooms (within the limits) so that the spot of the page under `anchor`, a point of the
    // viewport, stays under it; the viewport's centre by default.
    void setZoom(qreal zoom, std::optional<QPointF> anchor = std::nullopt);

    // A page's place in the viewport's coordinates.
    QRect pageRectInViewport(int page) const;
    // The pieces asked for by the last paint and not yet drawn.
    QList<PdfTile> pendingTiles() const { return m_requested; }
    qsizetype cachedBytes() const { return m_tiles.totalCost(); }
    qsizetype cacheLimit() const { return m_tiles.maxCost(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    qreal pixelsPerPoint() const;
    // Device pixels per point: the scale pieces are drawn at.
    qreal deviceScale() const;
    QSize devicePageSize(int page, qreal scale) const;
    // The document's point at the viewport's top-left corner.
    QPoint scrollOffset() const;
    void scrollTo(QPoint offset);
    void updateLayout();
    void tileArrived(const PdfTile &tile, const QImage &image);
    void paintPage(QPainter &painter, int page, QList<PdfTile> &missing);
    void paintStandIn(QPainter &painter, const PdfTile &tile, const QRect &pageRect,
                      const QRectF &target);

    std::unique_ptr<PdfDocument> m_document;
    PdfPageLayout m_layout;
    qreal m_zoom = 1.0;
    // The scale before the last zoom, whose pieces stand in until the new ones arrive.
    qreal m_previousScale = 0;
    QCache<PdfTile, QImage> m_tiles;
    QList<PdfTile> m_requested;
};
