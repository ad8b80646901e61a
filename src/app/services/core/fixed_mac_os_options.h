#pragma once

#include "services/platform/mac_os_options.h"

// The keychain side reads the data-protection switch under a second spelling of its key;
// without it the item could land in the data-protection keychain after all. This configuration
// sends both spellings with the same value.
class FixedMacOsOptions : public MacOsOptions
{
public:
    KeyStoreOptions toMap() const override
    {
        KeyStoreOptions map = MacOsOptions::toMap();
        map.set(QStringLiteral("useDataProtectionKeyChain"), boolText(usesDataProtectionKeychain));
        return map;
    }
};
