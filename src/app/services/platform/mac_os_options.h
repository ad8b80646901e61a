#pragma once

#include "services/platform/key_store_options.h"

#include <QString>

// The key store's keychain options for macOS, turned into the option map that travels with
// every call. Other platforms carry the map too; their stores use what applies to them.
class MacOsOptions
{
public:
    // The one account under which the app's items lie unless a configuration names another.
    static constexpr const char *defaultAccountName = "kalvoroev_mitglieder";

    virtual ~MacOsOptions() = default;

    QString accountName = QString::fromLatin1(defaultAccountName);
    // When an item may be read; "unlocked": while the device is unlocked.
    QString accessibility = QStringLiteral("unlocked");
    bool synchronizable = false;
    bool usesDataProtectionKeychain = false;

    virtual KeyStoreOptions toMap() const
    {
        return {
            {QStringLiteral("accountName"), accountName},
            {QStringLiteral("accessibility"), accessibility},
            {QStringLiteral("synchronizable"), boolText(synchronizable)},
            {QStringLiteral("usesDataProtectionKeychain"), boolText(usesDataProtectionKeychain)},
        };
    }

protected:
    static QString boolText(bool value)
    {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    }
};
