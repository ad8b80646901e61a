#pragma once

#include "utils/exported.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// Small, non-secret choices that survive a restart: text and bool values per key. Never put
// a credential here; those belong in the SecureKeyStore.
//
// Every operation throws PreferencesError when the store cannot be read or written.
class KALVORO_EXPORT PreferencesStore
{
public:
    static constexpr const char *kindName = "preferences";
    virtual ~PreferencesStore() = default;

    // The stored text, or nothing when the key is absent.
    virtual QCoro::Task<std::optional<QString>> getString(QString key) = 0;
    // The stored bool, or nothing when the key is absent or holds no bool.
    virtual QCoro::Task<std::optional<bool>> getBool(QString key) = 0;
    virtual QCoro::Task<> setString(QString key, QString value) = 0;
    // Several texts at once. A store that keeps a file writes it once for all of them; this
    // default sets them one after the other.
    virtual QCoro::Task<> setStrings(QList<QPair<QString, QString>> values);
    virtual QCoro::Task<> setBool(QString key, bool value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
    virtual QCoro::Task<bool> containsKey(QString key) = 0;
};
