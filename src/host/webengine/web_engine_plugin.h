#pragma once

#include "services/platform/web_view.h"

#include <QObject>

// The root object of the web view plug-in: makes QtWebEngine browser widgets.
class WebEnginePlugin : public QObject, public WebView
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KalvoroWebView_iid)
    Q_INTERFACES(WebView)
public:
    WebViewWidget *createView(QWidget *parent, QString &failure) override;
};
