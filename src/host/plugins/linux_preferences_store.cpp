#include "plugins/linux_preferences_store.h"

#include "services/platform/preferences_error.h"
#include "utils/console.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

LinuxPreferencesStore::LinuxPreferencesStore()
    : LinuxPreferencesStore(defaultFilePath())
{}

LinuxPreferencesStore::LinuxPreferencesStore(QString filePath)
    : m_filePath(std::move(filePath))
{}

QString LinuxPreferencesStore::defaultFilePath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The XDG rules ignore a relative path.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/kalvoroev/mitglieder/preferences.ini");
}

void LinuxPreferencesStore::checkReadable(QSettings &settings)
{
    switch (settings.status()) {
    case QSettings::NoError:
        return;
    case QSettings::AccessError:
        throw PreferencesError(QStringLiteral("preferences file cannot be read: ") + m_filePath);
    case QSettings::FormatError:
        // What parsed is usable; the rest is garbage that the next write drops. Say so once
        // rather than refuse every value.
        if (!m_formatReported) {
            m_formatReported = true;
            Console::line("Preferences", m_filePath
                                             + QStringLiteral(" is damaged; reading what could be "
                                                              "parsed, the rest is dropped at the "
                                                              "next save"));
        }
        return;
    }
}

std::optional<QString> LinuxPreferencesStore::readValue(const QString &key)
{
    // A QSettings object remembers its first error for good; a fresh one per operation reports
    // the state of this operation. Qt shares the parsed file between them.
    QSettings settings(m_filePath, QSettings::IniFormat);
    checkReadable(settings);
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

void LinuxPreferencesStore::writeChanges(
    const QList<QPair<QString, std::optional<QString>>> &changes)
{
    const QFileInfo info(m_filePath);
    if (!QDir().mkpath(info.absolutePath()))
        throw PreferencesError(QStringLiteral("cannot create the folder of ") + m_filePath);
    QSettings settings(m_filePath, QSettings::IniFormat);
    if (settings.status() == QSettings::AccessError)
        throw PreferencesError(QStringLiteral("preferences file cannot be read: ") + m_filePath);
    bool changed = false;
    for (const auto &[key, value] : changes) {
        if (!value) {
            settings.remove(key);
        } else if (const QVariant stored = settings.value(key);
                   stored.isValid() && stored.toString() == *value) {
            continue;
        } else {
            settings.setValue(key, *value);
        }
        changed = true;
    }
    if (!changed)
        return;
    settings.sync();
    if (settings.status() == QSettings::AccessError)
        throw PreferencesError(QStringLiteral("preferences file cannot be written: ") + m_filePath);
}

void LinuxPreferencesStore::writeChange(const QString &key, const std::optional<QString> &value)
{
    writeChanges({{key, value}});
}

QCoro::Task<std::optional<QString>> LinuxPreferencesStore::getString(QString key)
{
    co_return readValue(key);
}

QCoro::Task<std::optional<bool>> LinuxPreferencesStore::getBool(QString key)
{
    const auto text = readValue(key);
    if (text == QLatin1String("true"))
        co_return true;
    if (text == QLatin1String("false"))
        co_return false;
    co_return std::nullopt;
}

QCoro::Task<> LinuxPreferencesStore::setString(QString key, QString value)
{
    writeChange(key, value);
    co_return;
}

QCoro::Task<> LinuxPreferencesStore::setStrings(QList<QPair<QString, QString>> values)
{
    QList<QPair<QString, std::optional<QString>>> changes;
    changes.reserve(values.size());
    for (const auto &[key, value] : values)
        changes.append({key, value});
    writeChanges(changes);
    co_return;
}

QCoro::Task<> LinuxPreferencesStore::setBool(QString key, bool value)
{
    writeChange(key, value ? QStringLiteral("true") : QStringLiteral("false"));
    co_return;
}

QCoro::Task<> LinuxPreferencesStore::remove(QString key)
{
    writeChange(key, std::nullopt);
    co_return;
}

QCoro::Task<bool> LinuxPreferencesStore::containsKey(QString key)
{
    co_return readValue(key).has_value();
}
