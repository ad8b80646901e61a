#include "web_engine_plugin.h"

#include "web_engine_view.h"

WebViewWidget *WebEnginePlugin::createView(QWidget *parent)
{
    return new WebEngineView(parent);
}
