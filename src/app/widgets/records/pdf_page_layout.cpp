#include "widgets/records/pdf_page_layout.h"

#include <algorithm>
#include <cmath>

void PdfPageLayout::setPageSizes(QList<QSizeF> points)
{
    m_points = std::move(points);
    relayout();
}

void PdfPageLayout::setPixelsPerPoint(qreal pixelsPerPoint)
{
    m_pixelsPerPoint = pixelsPerPoint;
    relayout();
}

void PdfPageLayout::setViewportWidth(int width)
{
    if (width == m_viewportWidth)
        return;
    m_viewportWidth = width;
    relayout();
}

QRect PdfPageLayout::pageRect(int page) const
{
    return page >= 0 && page < m_rects.size() ? m_rects.at(page) : QRect();
}

std::pair<int, int> PdfPageLayout::pagesIn(const QRect &area) const
{
    // The first page whose bottom reaches the area, then on while pages start inside it.
    const auto first =
        std::lower_bound(m_rects.cbegin(), m_rects.cend(), area.top(),
                         [](const QRect &rect, int top) { return rect.bottom() < top; });
    int last = int(first - m_rects.cbegin()) - 1;
    for (auto it = first; it != m_rects.cend() && it->top() <= area.bottom(); ++it)
        last = int(it - m_rects.cbegin());
    return {int(first - m_rects.cbegin()), last};
}

int PdfPageLayout::pageAt(int y) const
{
    if (m_rects.isEmpty())
        return -1;
    // The first page whose bottom (with the gap below it) is at or below y.
    const auto it =
        std::lower_bound(m_rects.cbegin(), m_rects.cend(), y, [](const QRect &rect, int height) {
            return rect.bottom() + spacing < height;
        });
    return it == m_rects.cend() ? int(m_rects.size()) - 1 : int(it - m_rects.cbegin());
}

void PdfPageLayout::relayout()
{
    QList<QSize> sizes;
    sizes.reserve(m_points.size());
    int widest = 0;
    for (const QSizeF &points : m_points) {
        const QSize size(std::max(1, int(std::lround(points.width() * m_pixelsPerPoint))),
                         std::max(1, int(std::lround(points.height() * m_pixelsPerPoint))));
        widest = std::max(widest, size.width());
        sizes.append(size);
    }
    const int documentWidth = widest + 2 * margin;
    const int centreWidth = std::max(documentWidth, m_viewportWidth);
    m_rects.clear();
    m_rects.reserve(sizes.size());
    int y = margin;
    for (const QSize &size : sizes) {
        m_rects.append(QRect(QPoint((centreWidth - size.width()) / 2, y), size));
        y += size.height() + spacing;
    }
    m_size = sizes.isEmpty() ? QSize() : QSize(documentWidth, y - spacing + margin);
}
