#include "support/scoped_user_dirs.h"

#include <QDir>
#include <QFile>

ScopedUserDirs::ScopedUserDirs(const QString &downloadName)
    : m_previousHome(qgetenv("HOME"))
    , m_previousConfig(qgetenv("XDG_CONFIG_HOME"))
    , m_hadHome(qEnvironmentVariableIsSet("HOME"))
    , m_hadConfig(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
{
    const QString config = m_home.path() + QStringLiteral("/.config");
    QDir().mkpath(config);
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
    if (dirs.open(QIODevice::WriteOnly)) {
        dirs.write("# written by the test\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
        dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
        if (!downloadName.isEmpty())
            dirs.write("XDG_DOWNLOAD_DIR=\"$HOME/" + downloadName.toUtf8() + "\"\n");
    }
    m_downloads = m_home.path() + QLatin1Char('/')
                  + (downloadName.isEmpty() ? QStringLiteral("Downloads") : downloadName);
}

ScopedUserDirs::~ScopedUserDirs()
{
    if (m_hadHome)
        qputenv("HOME", m_previousHome);
    else
        qunsetenv("HOME");
    if (m_hadConfig)
        qputenv("XDG_CONFIG_HOME", m_previousConfig);
    else
        qunsetenv("XDG_CONFIG_HOME");
}
