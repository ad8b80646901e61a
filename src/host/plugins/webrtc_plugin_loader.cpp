#include "plugins/webrtc_plugin_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

#include <cstdio>
#include <stdexcept>

WebRtcPluginLoader::WebRtcPluginLoader(QStringList searchPath)
    : m_searchPath(std::move(searchPath))
{}

QStringList WebRtcPluginLoader::defaultSearchPath()
{
    QStringList path;
    if (QCoreApplication::instance())
        path << QCoreApplication::applicationDirPath() + QStringLiteral("/plugins");
#ifdef KALVORO_BUILD_PLUGIN_DIR
    path << QStringLiteral(KALVORO_BUILD_PLUGIN_DIR);
#endif
    return path;
}

QObject *WebRtcPluginLoader::root()
{
    if (m_root)
        return m_root;
    QStringList tried;
    for (const QString &folder : m_searchPath) {
        const QString file =
            QDir(folder).filePath(QString::fromLatin1(pluginBaseName) + QStringLiteral(".so"));
        if (!QFileInfo::exists(file)) {
            tried << file;
            continue;
        }
        // GStreamer's threads cannot be unloaded: the plug-in stays for the rest of the run.
        auto *loader = new QPluginLoader(file);
        loader->setLoadHints(QLibrary::PreventUnloadHint);
        if (QObject *root = loader->instance()) {
            m_root = root;
            return m_root;
        }
        std::fprintf(stderr, "[WebRTC] cannot load %s: %s\n", file.toUtf8().constData(),
                     loader->errorString().toUtf8().constData());
        delete loader;
        tried << file;
    }
    throw std::runtime_error("WebRTC engine not available (tried: "
                             + tried.join(QStringLiteral(", ")).toStdString() + ")");
}
