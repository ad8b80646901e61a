#pragma once

#include "fake_backend.h"
#include "support/backend_environment.h"
#include "support/fake_storage.h"

#include <QString>

#include <gtest/gtest.h>

#include <optional>

// A signed-in member, for tests of what the app does once someone is signed in: the fake
// backend runs on loopback over TLS with the app's clients pointed at it, the key store holds
// the member's tokens, device id and device key as a sign-in leaves them, and the services have
// them loaded (ApiService sends the bearer token and the device key). Every service starts
// fresh. Derive a fixture from it and add routes in your own SetUp after calling this one:
//
//     class MyTest : public MemberSessionFixture { void SetUp() override {
//         MemberSessionFixture::SetUp(); backend.setRoute("POST", path, answer); } };
class MemberSessionFixture : public ::testing::Test
{
protected:
    static inline const QString memberNumber = QStringLiteral("M-1001");
    static inline const QString accessToken = QStringLiteral("at-1");
    static inline const QString refreshToken = QStringLiteral("rt-1");
    static inline const QString deviceKey = QStringLiteral("dk-4711");
    static inline const QString deviceId = QStringLiteral("0123456789abcdef0123456789abcdef");

    void SetUp() override;
    // Lets requests that tests dropped wind down, resets the services, then lets the backend go.
    void TearDown() override;

    FakeStorage storage;
    FakeBackend backend;
    std::optional<BackendEnvironment> environment;
};
