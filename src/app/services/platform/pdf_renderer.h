#pragma once

#include <QString>
#include <QtPlugin>

#include <memory>

class PdfDocument;

// Opens PDFs for the file viewer and draws their pages with annotations and form fields. The
// Linux implementation lives in a plug-in library of its own, loaded when the first PDF opens,
// so the PDF library is not even mapped into a process that never shows one. The plug-in's root
// object implements this interface too.
class PdfRenderer
{
public:
    static constexpr const char *kindName = "PDF renderer";
    virtual ~PdfRenderer() = default;

    // The open document, or nullptr when the file cannot be read as a PDF (damaged, empty, or
    // locked with a password). Throws std::runtime_error when the renderer cannot be loaded.
    virtual std::unique_ptr<PdfDocument> open(const QString &path) = 0;
};

#define KalvoroPdfRenderer_iid "de.kalvoro-ev.mitglied.PdfRenderer/1.0"
Q_DECLARE_INTERFACE(PdfRenderer, KalvoroPdfRenderer_iid)
