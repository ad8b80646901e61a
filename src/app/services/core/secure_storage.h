#pragma once

#include "services/core/fixed_mac_os_options.h"
#include "services/net/service_answer.h"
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

    // The same for pages and widgets: a store that is missing or fails is the answer's failure.
    QCoro::Task<ServiceAnswer<std::optional<QString>>> readAnswer(QString key) const;
    QCoro::Task<ServiceAnswer<void>> writeAnswer(QString key, QString value) const;

    // The option map that accompanies every call.
    const KeyStoreOptions &options() const { return m_options; }

private:
    KeyStoreOptions m_options;
};

// The one instance every caller uses.
extern const SecureStorage secureStorage;
