#pragma once

#include <QHashFunctions>
#include <QMetaType>
#include <QRect>

// One piece of a PDF page drawn as an image: the page (from 0), the size it is drawn at (device
// pixels per point), and the rectangle of the page at that size (device pixels from the page's
// top-left corner). Pages are drawn in pieces so that only what is shown is drawn: at eight
// times an A4 page is some 4,800 by 6,700 pixels.
struct PdfTile
{
    int page = 0;
    qreal scale = 1.0;
    QRect rect;

    bool operator==(const PdfTile &other) const = default;
};

inline size_t qHash(const PdfTile &tile, size_t seed = 0) noexcept
{
    return qHashMulti(seed, tile.page, tile.scale, tile.rect.x(), tile.rect.y(), tile.rect.width(),
                      tile.rect.height());
}

Q_DECLARE_METATYPE(PdfTile)
