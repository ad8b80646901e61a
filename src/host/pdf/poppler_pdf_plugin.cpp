#include "poppler_pdf_plugin.h"

#include "poppler_pdf_document.h"

#include "utils/log_categories.h"

#include <poppler/qt6/poppler-qt6.h>

#include <QList>
#include <QSizeF>

namespace {

// Poppler says what it finds wrong in a file on standard error; a damaged download is the
// viewer's broken-file display, not a console full of syntax errors.
void popplerMessage(const QString &message, const QVariant &)
{
    qCDebug(lcPlatform).noquote() << "PDF:" << message;
}

} // namespace

PopplerPdfPlugin::PopplerPdfPlugin()
{
    Poppler::setDebugErrorFunction(popplerMessage, QVariant());
}

std::unique_ptr<PdfDocument> PopplerPdfPlugin::open(const QString &path)
{
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document || document->isLocked() || document->numPages() < 1)
        return nullptr;
    // The sizes are read here, once: from now on the document belongs to its drawing thread.
    QList<QSizeF> sizes;
    sizes.reserve(document->numPages());
    for (int i = 0; i < document->numPages(); ++i) {
        const std::unique_ptr<Poppler::Page> page = document->page(i);
        if (!page)
            return nullptr;
        const QSizeF size = page->pageSizeF();
        if (size.isEmpty())
            return nullptr;
        sizes.append(size);
    }
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    return std::make_unique<PopplerPdfDocument>(std::move(document), std::move(sizes));
}
