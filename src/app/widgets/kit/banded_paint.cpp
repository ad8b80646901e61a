#include "widgets/kit/banded_paint.h"

#include <QPainter>

void BandedPaint::paint(QPainter *painter, const QRect &area, const std::function<void()> &draw)
{
    if (area.height() <= rows) {
        draw();
        return;
    }
    // Only the rows are cut; the columns are left to the caller's clip.
    constexpr int wide = 1 << 20;
    for (int top = area.top(); top <= area.bottom(); top += rows) {
        painter->save();
        painter->setClipRect(QRect(-wide, top, 2 * wide, rows), Qt::IntersectClip);
        draw();
        painter->restore();
    }
}
