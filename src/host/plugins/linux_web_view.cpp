#include "plugins/linux_web_view.h"

#include "plugins/host_plugin_library.h"
#include "services/platform/web_view_widget.h"
#include "utils/console.h"
#include "utils/exception_text.h"

#include <QCoreApplication>

#include <stdexcept>

#include <unistd.h>

LinuxWebView::LinuxWebView(QStringList searchPath)
    : m_searchPath(std::move(searchPath))
{}

QStringList LinuxWebView::defaultSearchPath()
{
    return HostPluginLibrary::defaultSearchPath();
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
    m_engine = qobject_cast<WebView *>(
        HostPluginLibrary::load(m_searchPath, pluginBaseName, "web view engine", [](QObject *root) {
            return qobject_cast<WebView *>(root) != nullptr;
        }));
    return m_engine;
}

WebViewWidget *LinuxWebView::createView(QWidget *parent, QString &failure)
{
    WebView *loaded = nullptr;
    try {
        loaded = engine();
    } catch (...) {
        failure = exceptionText(std::current_exception());
        return nullptr;
    }
    return loaded->createView(parent, failure);
}
