#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QSizeF>

#include <utility>

// Where the pages of a PDF lie in the viewer's scrolling area: one below the other, each centred
// across the width, with a margin around them and a gap between them. Sizes are in logical
// pixels at the given number of pixels per point.
class PdfPageLayout
{
public:
    static constexpr int margin = 12;
    static constexpr int spacing = 12;

    void setPageSizes(QList<QSizeF> points);
    void setPixelsPerPoint(qreal pixelsPerPoint);
    // Narrow pages are centred in the viewport rather than in the widest page.
    void setViewportWidth(int width);

    int pageCount() const { return int(m_rects.size()); }
    QSize documentSize() const { return m_size; }
    QRect pageRect(int page) const;
    // The first and last page that meet `area` (first > last when none does).
    std::pair<int, int> pagesIn(const QRect &area) const;
    // The page at the height `y`, or the nearest one.
    int pageAt(int y) const;

private:
    void relayout();

    QList<QSizeF> m_points;
    qreal m_pixelsPerPoint = 1.0;
    int m_viewportWidth = 0;
    QList<QRect> m_rects;
    QSize m_size;
};
