#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// The language choice's flags, drawn ahead on a worker thread while start-up runs its steps,
// so that the first page does not parse and draw 28 SVG files on the GUI thread. Used from the
// GUI thread only; the drawing itself touches nothing but images.
class FlagImageCache
{
public:
    // Starts drawing every language's flag at box and devicePixelRatio; later calls before a
    // clear() do nothing.
    static void prefetch(QSize box, qreal devicePixelRatio);
    // Hands out the prefetched image of asset at box and devicePixelRatio, once, waiting for
    // the worker if it is still drawing; a null image when there is none.
    static QImage take(const QString &asset, QSize box, qreal devicePixelRatio);
    // Drops whatever was drawn and not taken (the first page is not the language choice).
    static void clear();
};
