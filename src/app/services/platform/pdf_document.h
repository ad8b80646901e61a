#pragma once

#include "services/platform/pdf_tile.h"
#include "utils/exported.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QSizeF>

// An open PDF. Its pages are drawn away from the GUI thread, piece by piece, so a large page or
// a long document never holds up the window; each drawn piece arrives by `tileRendered` on the
// thread the document lives on. Destroying the document stops the drawing.
class KALVORO_EXPORT PdfDocument : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual int pageCount() const = 0;
    // In points (1/72 inch), as the page is shown.
    virtual QSizeF pageSize(int page) const = 0;
    // Draws these pieces, in the order given. Whatever an earlier call asked for and is not yet
    // drawn is dropped, so asking again for what is shown now keeps the work to what is shown.
    virtual void render(const QList<PdfTile> &tiles) = 0;

Q_SIGNALS:
    // A piece drawn at its rectangle's size, with annotations and form fields.
    void tileRendered(const PdfTile &tile, const QImage &image);
};
