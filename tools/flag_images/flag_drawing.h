#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// The flag drawn from its SVG file as vectors, the way the images kept under
// src/app/resources/flags/prepared were drawn: placed and cut as the language card places and
// cuts a flag, everything antialiased. Safe on any thread.
namespace FlagDrawing {
QImage draw(const QString &asset, QSize box, qreal devicePixelRatio);
} // namespace FlagDrawing
