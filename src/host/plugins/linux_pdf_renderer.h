#pragma once

#include "services/platform/pdf_renderer.h"

#include <QStringList>

// The PDF renderer on Linux: loads the Poppler plug-in library when the first PDF opens and
// hands every document to it. Until then nothing of Poppler is mapped into the process.
class LinuxPdfRenderer : public PdfRenderer
{
public:
    // Folders searched for the plug-in, in order; by default the "plugins" folder next to the
    // program and the build tree's plug-in folder.
    explicit LinuxPdfRenderer(QStringList searchPath = defaultSearchPath());

    std::unique_ptr<PdfDocument> open(const QString &path) override;

    static QStringList defaultSearchPath();
    static constexpr const char *pluginBaseName = "kalvoro_pdf";

private:
    QStringList m_searchPath;
    PdfRenderer *m_engine = nullptr;
};
