#pragma once

#include "support/fake_preferences_store.h"
#include "support/fake_secure_key_store.h"

#include <memory>

// Registers a fresh fake key store and preferences store for the lifetime of a test and
// removes them afterwards.
class FakeStorage
{
public:
    FakeStorage();
    ~FakeStorage();

    std::shared_ptr<FakeSecureKeyStore> keyStore = std::make_shared<FakeSecureKeyStore>();
    std::shared_ptr<FakePreferencesStore> preferences = std::make_shared<FakePreferencesStore>();
};
