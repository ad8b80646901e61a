#pragma once

#include "services/core/fixed_mac_os_options.h"
#include "services/platform/key_store_error.h"
#include "services/platform/key_store_options.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// The app's one way into the secure key store: the same configuration for every caller, so
// no item ends up under other options than the rest. Reaches the registered SecureKeyStore at
// each call; a store that is not registered fails the call with FacilityMissingError, a store
// that fails throws KeyStoreError.
class SecureStorage
{
public:
    SecureStorage();

    QCoro::Task<std::optional<QString>> read(QString key) const;
    QCoro::Task<> write(QString key, QString value) const;
    QCoro::Task<> remove(QString key) const;

    // The option map that accompanies every call.
    const KeyStoreOptions &options() const { return m_options; }

private:
    KeyStoreOptions m_options;
};

// The one instance every caller uses.
extern const SecureStorage secureStorage;
