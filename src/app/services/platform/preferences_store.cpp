#include "services/platform/preferences_store.h"

QCoro::Task<> PreferencesStore::setStrings(QList<QPair<QString, QString>> values)
{
    for (const auto &[key, value] : values)
        co_await setString(key, value);
}
