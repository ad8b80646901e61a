#pragma once

#include "services/platform/pdf_document.h"

#include <memory>

namespace Poppler {
class Document;
}
class PopplerRenderWorker;

// A document open in Poppler. Its pages' sizes are known from the start; the pages themselves
// are drawn by a thread of the document's own, which alone touches the Poppler document.
class PopplerPdfDocument : public PdfDocument
{
    Q_OBJECT
public:
    PopplerPdfDocument(std::unique_ptr<Poppler::Document> document, QList<QSizeF> pageSizes);
    ~PopplerPdfDocument() override;

    int pageCount() const override;
    QSizeF pageSize(int page) const override;
    void render(const QList<PdfTile> &tiles) override;

private:
    QList<QSizeF> m_pageSizes;
    std::unique_ptr<PopplerRenderWorker> m_worker;
};
