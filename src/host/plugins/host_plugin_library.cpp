#include "plugins/host_plugin_library.h"

#include "utils/log_categories.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

#include <stdexcept>

QStringList HostPluginLibrary::defaultSearchPath()
{
    QStringList path;
    if (QCoreApplication::instance())
        path << QCoreApplication::applicationDirPath() + QStringLiteral("/plugins");
#ifdef KALVORO_BUILD_PLUGIN_DIR
    path << QStringLiteral(KALVORO_BUILD_PLUGIN_DIR);
#endif
    return path;
}

QObject *HostPluginLibrary::load(const QStringList &searchPath, const char *baseName,
                                 const char *what, const std::function<bool(QObject *)> &accept)
{
    QStringList tried;
    for (const QString &folder : searchPath) {
        const QString file =
            QDir(folder).filePath(QString::fromLatin1(baseName) + QStringLiteral(".so"));
        tried << file;
        if (!QFileInfo::exists(file))
            continue;
        // Kept for the life of the application, which owns it: the plug-in stays loaded.
        auto *loader = new QPluginLoader(file, QCoreApplication::instance());
        loader->setLoadHints(QLibrary::PreventUnloadHint);
        QObject *root = loader->instance();
        if (root && accept(root))
            return root;
        qCWarning(lcPlatform).noquote()
            << what << "plug-in" << file << "cannot be loaded:" << loader->errorString();
        delete loader;
    }
    throw std::runtime_error(std::string(what) + " not available (tried: "
                             + tried.join(QStringLiteral(", ")).toStdString() + ")");
}
