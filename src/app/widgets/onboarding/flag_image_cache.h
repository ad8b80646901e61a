#pragma once

#include "utils/exported.h"

#include <QImage>
#include <QSize>
#include <QString>

// The language choice's flags, drawn ahead by a start-up worker thread while the start-up steps
// run, so that the first page of a first start does not parse and draw 28 SVG files on the GUI
// thread. Thread-safe.
class FlagImageCache
{
public:
    // Draws every language's flag at box and devicePixelRatio on the calling thread and keeps
    // them, unless the cache was already asked for a flag or cleared (then it stops early).
    KALVORO_EXPORT static void drawAll(QSize box, qreal devicePixelRatio);
    // Hands out the kept image of asset at box and devicePixelRatio, once, waiting while
    // drawAll() runs on another thread; a null image when there is none. After the first call
    // drawAll() draws nothing more.
    static QImage take(const QString &asset, QSize box, qreal devicePixelRatio);
    // Drops what was drawn and not taken (the first page is not the language choice), without
    // waiting for a drawAll() that is still running; after it drawAll() draws nothing more.
    static void clear();
    // Lets drawAll() draw again (tests).
    static void reopenForTests();
};
