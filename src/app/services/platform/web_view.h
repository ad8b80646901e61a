#pragma once

#include <QString>
#include <QtPlugin>

class QWidget;
class WebViewWidget;

// The in-app web view: makes embedded browser widgets. The Linux implementation lives in a
// plug-in library of its own that is loaded on the first call, so the browser engine is not
// even mapped into a process that never opens a web page. The plug-in's root object
// implements this interface too.
class WebView
{
public:
    static constexpr const char *kindName = "web view";
    virtual ~WebView() = default;

    // A new browser widget, or nullptr when the engine cannot be loaded; `failure` then says
    // why. Never throws, so a page needs no try.
    virtual WebViewWidget *createView(QWidget *parent, QString &failure) = 0;
};

#define KalvoroWebView_iid "de.kalvoro-ev.mitglied.WebView/1.1"
Q_DECLARE_INTERFACE(WebView, KalvoroWebView_iid)
