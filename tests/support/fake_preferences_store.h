#pragma once

#include "services/platform/preferences_store.h"

#include <QMap>
#include <QString>
#include <QVariant>

// An in-memory preferences store that counts its reads and can be told to fail.
class FakePreferencesStore : public PreferencesStore
{
public:
    QCoro::Task<std::optional<QString>> getString(QString key) override;
    QCoro::Task<std::optional<bool>> getBool(QString key) override;
    QCoro::Task<> setString(QString key, QString value) override;
    QCoro::Task<> setBool(QString key, bool value) override;
    QCoro::Task<> remove(QString key) override;
    QCoro::Task<bool> containsKey(QString key) override;

    // Texts as QString, bools as bool.
    QMap<QString, QVariant> values;
    int reads = 0;
    int writes = 0;
    bool failReads = false;
    bool failWrites = false;

private:
    void beforeRead();
    void beforeWrite();
};
