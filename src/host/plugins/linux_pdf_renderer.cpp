#include "plugins/linux_pdf_renderer.h"

#include "plugins/host_plugin_library.h"
#include "services/platform/pdf_document.h"

LinuxPdfRenderer::LinuxPdfRenderer(QStringList searchPath)
    : m_searchPath(std::move(searchPath))
{}

QStringList LinuxPdfRenderer::defaultSearchPath()
{
    return HostPluginLibrary::defaultSearchPath();
}

std::unique_ptr<PdfDocument> LinuxPdfRenderer::open(const QString &path)
{
    if (!m_engine) {
        m_engine = qobject_cast<PdfRenderer *>(HostPluginLibrary::load(
            m_searchPath, pluginBaseName, "PDF renderer",
            [](QObject *root) { return qobject_cast<PdfRenderer *>(root) != nullptr; }));
    }
    return m_engine->open(path);
}
