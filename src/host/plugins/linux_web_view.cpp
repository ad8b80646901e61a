#include "plugins/linux_web_view.h"

#include "services/platform/web_view_widget.h"
#include "utils/console.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

#include <cstdio>
#include <stdexcept>

#include <unistd.h>

LinuxWebView::LinuxWebView(QStringList searchPath)
    : m_searchPath(std::move(searchPath))
{}

QStringList LinuxWebView::defaultSearchPath()
{
    QStringList path;
    if (QCoreApplication::instance())
        path << QCoreApplication::applicationDirPath() + QStringLiteral("/plugins");
#ifdef KALVORO_BUILD_PLUGIN_DIR
    path << QStringLiteral(KALVORO_BUILD_PLUGIN_DIR);
#endif
    return path;
}

WebView *LinuxWebView::engine()
{
    if (m_engine)
        return m_engine;
    // As root the engine refuses to start inside its sandbox and ends the whole program. The
    // view only ever shows the association's own domain, so it runs without the sandbox then.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        Console::line("WebView", QStringLiteral("Running as root: the web engine starts without "
                                                "its sandbox (it shows only the association's "
                                                "domain)"));
    }
    // Without shared contexts the engine dereferences a missing global context and crashes.
    if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts))
        throw std::runtime_error("web view engine needs Qt::AA_ShareOpenGLContexts set before the "
                                 "application object is created");
    QStringList tried;
    for (const QString &folder : m_searchPath) {
        const QString file =
            QDir(folder).filePath(QString::fromLatin1(pluginBaseName) + QStringLiteral(".so"));
        if (!QFileInfo::exists(file)) {
            tried << file;
            continue;
        }
        // The engine stays loaded for the rest of the run: its threads cannot be unloaded.
        auto *loader = new QPluginLoader(file);
        loader->setLoadHints(QLibrary::PreventUnloadHint);
        QObject *root = loader->instance();
        auto *engine = qobject_cast<WebView *>(root);
        if (!engine) {
            std::fprintf(stderr, "[WebView] cannot load %s: %s\n", file.toUtf8().constData(),
                         loader->errorString().toUtf8().constData());
            delete loader;
            tried << file;
            continue;
        }
        m_engine = engine;
        return m_engine;
    }
    throw std::runtime_error("web view engine not available (tried: "
                             + tried.join(QStringLiteral(", ")).toStdString() + ")");
}

WebViewWidget *LinuxWebView::createView(QWidget *parent)
{
    return engine()->createView(parent);
}
