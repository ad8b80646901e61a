#pragma once

#include "services/platform/pdf_renderer.h"

#include <QObject>

// The root object of the PDF plug-in: opens documents with Poppler.
class PopplerPdfPlugin : public QObject, public PdfRenderer
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KalvoroPdfRenderer_iid)
    Q_INTERFACES(PdfRenderer)
public:
    PopplerPdfPlugin();

    std::unique_ptr<PdfDocument> open(const QString &path) override;
};
