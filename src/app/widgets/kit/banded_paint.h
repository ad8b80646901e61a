#pragma once

#include <QRect>

#include <functional>

class QPainter;

// Paints an anti-aliased shape as horizontal bands, each clipped to its own rows. Qt's raster
// engine hands every fill of about a hundred spans or more to its worker threads and waits for
// them; on a busy machine that wait costs far more than the fill. A round shape makes a span of
// nearly every edge pixel, so even a 24-pixel pill crosses that limit; short bands keep each
// fill on the GUI thread. An anti-aliased fill comes out pixel for pixel the same; aliased
// outlines (a style's 1-pixel rectangles) do not, so they are not for this.
class BandedPaint
{
public:
    static constexpr int rows = 8;

    // Calls `draw` once per band of `area`'s rows (in the painter's coordinates) with the
    // painter clipped to those rows; the painter's state is restored after each band.
    static void paint(QPainter *painter, const QRect &area, const std::function<void()> &draw);
};
