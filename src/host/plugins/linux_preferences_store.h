#pragma once

#include "services/platform/preferences_store.h"

#include <QString>

class QSettings;

// Preferences in an INI file under $XDG_CONFIG_HOME (or ~/.config), written through QSettings.
// The file is small and local, so each operation completes at once; the tasks only keep the
// interface the same as for slower stores.
class LinuxPreferencesStore : public PreferencesStore
{
public:
    // The file under the configuration folder of the environment at the time of the call.
    LinuxPreferencesStore();
    explicit LinuxPreferencesStore(QString filePath);

    // <config folder>/kalvoroev/mitglieder/preferences.ini
    static QString defaultFilePath();
    QString filePath() const { return m_filePath; }

    QCoro::Task<std::optional<QString>> getString(QString key) override;
    QCoro::Task<std::optional<bool>> getBool(QString key) override;
    QCoro::Task<> setString(QString key, QString value) override;
    QCoro::Task<> setStrings(QList<QPair<QString, QString>> values) override;
    QCoro::Task<> setBool(QString key, bool value) override;
    QCoro::Task<> remove(QString key) override;
    QCoro::Task<bool> containsKey(QString key) override;

private:
    // The stored value as text, or nothing. Throws when the file cannot be read.
    std::optional<QString> readValue(const QString &key);
    // Applies the changes and writes the file once, or not at all when every key already holds
    // its value (each write replaces the file and waits for the disk). Throws when it could not
    // be written.
    void writeChanges(const QList<QPair<QString, std::optional<QString>>> &changes);
    void writeChange(const QString &key, const std::optional<QString> &value);
    void checkReadable(QSettings &settings);

    QString m_filePath;
    bool m_formatReported = false;
};
