#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The options that accompany every key-store call: text keys and text values, in the order
// they were added. The order matters to keychains that read the map as given, so this is a
// list rather than a hash.
class KeyStoreOptions
{
public:
    using Entry = QPair<QString, QString>;

    KeyStoreOptions() = default;
    KeyStoreOptions(std::initializer_list<Entry> entries)
        : m_entries(entries)
    {}

    // Adds the key at the end, or replaces its value where it already stands.
    void set(const QString &key, const QString &value)
    {
        for (auto &entry : m_entries) {
            if (entry.first == key) {
                entry.second = value;
                return;
            }
        }
        m_entries.append({key, value});
    }

    // The value of the key, or `fallback` when the key is not present.
    QString value(const QString &key, const QString &fallback = {}) const
    {
        for (const auto &entry : m_entries) {
            if (entry.first == key)
                return entry.second;
        }
        return fallback;
    }

    bool contains(const QString &key) const
    {
        for (const auto &entry : m_entries) {
            if (entry.first == key)
                return true;
        }
        return false;
    }

    QList<QString> keys() const
    {
        QList<QString> result;
        result.reserve(m_entries.size());
        for (const auto &entry : m_entries)
            result.append(entry.first);
        return result;
    }

    const QList<Entry> &entries() const { return m_entries; }

    bool operator==(const KeyStoreOptions &other) const = default;

private:
    QList<Entry> m_entries;
};
