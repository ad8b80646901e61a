#include "web_engine_plugin.h"

#include "web_engine_view.h"

WebViewWidget *WebEnginePlugin::createView(QWidget *parent, QString &failure)
{
    Q_UNUSED(failure); // the engine is loaded once this object exists
    return new WebEngineView(parent);
}
