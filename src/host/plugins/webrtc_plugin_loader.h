#pragma once

#include <QStringList>

class QObject;

// Loads the WebRTC plug-in library (GStreamer's calls and the call tones) the first time one of
// its facilities is used; until then nothing of GStreamer is mapped into the process.
class WebRtcPluginLoader
{
public:
    // Folders searched for the plug-in, in order; by default the "plugins" folder next to the
    // program and the build tree's plug-in folder.
    explicit WebRtcPluginLoader(QStringList searchPath = defaultSearchPath());

    // The plug-in's root object; throws std::runtime_error when it cannot be loaded.
    QObject *root();
    bool isLoaded() const { return m_root != nullptr; }

    static QStringList defaultSearchPath();
    static constexpr const char *pluginBaseName = "kalvoro_webrtc";

private:
    QStringList m_searchPath;
    QObject *m_root = nullptr;
};
