#pragma once

#include "services/platform/key_store_options.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// The operating system's store for credentials (the Secret Service on Linux). Items are text
// under a key; every call carries the option map of the one configuration the app uses.
//
// Every operation throws KeyStoreError when the store fails (locked, missing, refused); it
// never falls back to storing anything in the clear. Completion is always delivered on the
// GUI thread.
class SecureKeyStore
{
public:
    static constexpr const char *kindName = "key store";
    virtual ~SecureKeyStore() = default;

    // The item's text, or nothing when there is no such item.
    virtual QCoro::Task<std::optional<QString>> read(QString key, KeyStoreOptions options) = 0;
    // Creates or replaces the item.
    virtual QCoro::Task<> write(QString key, QString value, KeyStoreOptions options) = 0;
    // Removes the item; removing an item that does not exist succeeds.
    virtual QCoro::Task<> remove(QString key, KeyStoreOptions options) = 0;
};
