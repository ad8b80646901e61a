#pragma once

#include "services/platform/pdf_document.h"
#include "services/platform/pdf_renderer.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QStringList>

// A document that draws nothing until the test says so: it keeps what the view asks for, and
// `deliver` hands the asked pieces back in one colour, as the drawing thread would.
class FakePdfDocument : public PdfDocument
{
    Q_OBJECT
public:
    explicit FakePdfDocument(QList<QSizeF> pageSizes);

    int pageCount() const override { return int(m_pageSizes.size()); }
    QSizeF pageSize(int page) const override { return m_pageSizes.value(page); }
    void render(const QList<PdfTile> &tiles) override;

    // Draws every piece still asked for and hands it over; how many.
    int deliver(QColor colour = QColor(0x30, 0x60, 0x90));

    QList<PdfTile> pending;   // asked for and not yet delivered
    QList<PdfTile> delivered; // every piece handed over
    int requests = 0;         // render() calls

private:
    QList<QSizeF> m_pageSizes;
};

// Opens a file that ends as a PDF does ("%%EOF"), with an A4 page for each page object in it;
// anything else cannot be read.
class FakePdfRenderer : public PdfRenderer
{
public:
    std::unique_ptr<PdfDocument> open(const QString &path) override;

    QStringList opened;
    QPointer<FakePdfDocument> lastDocument;
    bool unavailable = false; // throws as a renderer that cannot be loaded
};
