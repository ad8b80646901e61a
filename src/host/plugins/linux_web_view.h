#pragma once

#include "services/platform/web_view.h"

#include <QStringList>

// The in-app web view on Linux: loads the QtWebEngine plug-in library on the first call and
// hands every request to it. Until then nothing of QtWebEngine is mapped into the process.
class LinuxWebView : public WebView
{
public:
    // Folders searched for the plug-in, in order; by default the "plugins" folder next to the
    // program and the build tree's plug-in folder.
    explicit LinuxWebView(QStringList searchPath = defaultSearchPath());

    WebViewWidget *createView(QWidget *parent, QString &failure) override;

    static QStringList defaultSearchPath();
    static constexpr const char *pluginBaseName = "kalvoro_webengine";

private:
    WebView *engine();

    QStringList m_searchPath;
    WebView *m_engine = nullptr;
};
