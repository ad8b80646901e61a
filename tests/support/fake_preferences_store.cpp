#include "support/fake_preferences_store.h"

#include "services/platform/preferences_error.h"

void FakePreferencesStore::beforeRead()
{
    ++reads;
    if (failReads)
        throw PreferencesError(QStringLiteral("fake preferences cannot be read"));
}

void FakePreferencesStore::beforeWrite()
{
    ++writes;
    if (failWrites)
        throw PreferencesError(QStringLiteral("fake preferences cannot be written"));
}

QCoro::Task<std::optional<QString>> FakePreferencesStore::getString(QString key)
{
    beforeRead();
    const QVariant value = values.value(key);
    if (value.typeId() != QMetaType::QString)
        co_return std::nullopt;
    co_return value.toString();
}

QCoro::Task<std::optional<bool>> FakePreferencesStore::getBool(QString key)
{
    beforeRead();
    const QVariant value = values.value(key);
    if (value.typeId() != QMetaType::Bool)
        co_return std::nullopt;
    co_return value.toBool();
}

QCoro::Task<> FakePreferencesStore::setString(QString key, QString value)
{
    beforeWrite();
    values.insert(key, value);
    co_return;
}

QCoro::Task<> FakePreferencesStore::setBool(QString key, bool value)
{
    beforeWrite();
    values.insert(key, value);
    co_return;
}

QCoro::Task<> FakePreferencesStore::remove(QString key)
{
    beforeWrite();
    values.remove(key);
    co_return;
}

QCoro::Task<bool> FakePreferencesStore::containsKey(QString key)
{
    beforeRead();
    co_return values.contains(key);
}
