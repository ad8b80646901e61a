#include "plugins/webrtc_plugin_loader.h"

#include "plugins/host_plugin_library.h"

WebRtcPluginLoader::WebRtcPluginLoader(QStringList searchPath)
    : m_searchPath(std::move(searchPath))
{}

QStringList WebRtcPluginLoader::defaultSearchPath()
{
    return HostPluginLibrary::defaultSearchPath();
}

QObject *WebRtcPluginLoader::root()
{
    if (!m_root)
        m_root = HostPluginLibrary::load(m_searchPath, pluginBaseName, "WebRTC engine",
                                         [](QObject *) { return true; });
    return m_root;
}
