#pragma once

#include <QSizeF>

class QPainter;

// The faint Easter decoration behind the dashboard app bar's buttons: tilted eggs, two pairs of
// bunny ears rising from the bottom edge and small flowers. Same size, same picture.
class EasterAppBarPainter
{
public:
    void paint(QPainter &painter, const QSizeF &size) const;
};
