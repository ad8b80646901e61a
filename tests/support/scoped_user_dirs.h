#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A home of the test's own for the life of the object: HOME and XDG_CONFIG_HOME point into a
// fresh folder, and the config's user-dirs.dirs names the download folder as the desktop's
// user-dirs tool writes it ("$HOME/…"). The variables before are put back on the way out.
class ScopedUserDirs
{
public:
    // `downloadName` is the download folder's name inside the home; an empty name writes a
    // user-dirs.dirs without a download entry.
    explicit ScopedUserDirs(const QString &downloadName = QStringLiteral("Herunterladen"));
    ~ScopedUserDirs();
    ScopedUserDirs(const ScopedUserDirs &) = delete;
    ScopedUserDirs &operator=(const ScopedUserDirs &) = delete;

    QString home() const { return m_home.path(); }
    // The download folder the app should use (it may not exist yet).
    QString downloads() const { return m_downloads; }

private:
    QTemporaryDir m_home;
    QString m_downloads;
    QByteArray m_previousHome;
    QByteArray m_previousConfig;
    bool m_hadHome;
    bool m_hadConfig;
};
