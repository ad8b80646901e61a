#include "support/fake_storage.h"

#include "services/platform/platform_registry.h"

FakeStorage::FakeStorage()
{
    PlatformRegistry::instance().set<SecureKeyStore>(keyStore);
    PlatformRegistry::instance().set<PreferencesStore>(preferences);
}

FakeStorage::~FakeStorage()
{
    PlatformRegistry::instance().remove<SecureKeyStore>();
    PlatformRegistry::instance().remove<PreferencesStore>();
}
