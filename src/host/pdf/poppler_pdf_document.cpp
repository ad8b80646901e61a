#include "poppler_pdf_document.h"

#include "poppler_render_worker.h"

#include <poppler/qt6/poppler-qt6.h>

PopplerPdfDocument::PopplerPdfDocument(std::unique_ptr<Poppler::Document> document,
                                       QList<QSizeF> pageSizes)
    : m_pageSizes(std::move(pageSizes))
{
    // Called on the drawing thread: the piece crosses to this object's thread as a queued call,
    // which Qt drops if the document is gone by then.
    auto deliver = [this](const PdfTile &tile, const QImage &image) {
        QMetaObject::invokeMethod(
            this, [this, tile, image] { Q_EMIT tileRendered(tile, image); }, Qt::QueuedConnection);
    };
    m_worker = std::make_unique<PopplerRenderWorker>(std::move(document), std::move(deliver));
}

PopplerPdfDocument::~PopplerPdfDocument()
{
    // The thread ends before this object stops being one it can post to.
    m_worker.reset();
}

int PopplerPdfDocument::pageCount() const
{
    return int(m_pageSizes.size());
}

QSizeF PopplerPdfDocument::pageSize(int page) const
{
    return page >= 0 && page < m_pageSizes.size() ? m_pageSizes.at(page) : QSizeF();
}

void PopplerPdfDocument::render(const QList<PdfTile> &tiles)
{
    QList<PdfTile> valid;
    valid.reserve(tiles.size());
    for (const PdfTile &tile : tiles) {
        if (tile.page >= 0 && tile.page < m_pageSizes.size() && tile.scale > 0
            && !tile.rect.isEmpty())
            valid.append(tile);
    }
    m_worker->replaceQueue(std::move(valid));
}
