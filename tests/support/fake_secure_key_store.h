#pragma once

#include "services/platform/key_store_error.h"
#include "services/platform/secure_key_store.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// An in-memory key store that records every call with its options and can be told to fail.
class FakeSecureKeyStore : public SecureKeyStore
{
public:
    struct Call
    {
        QString operation; // "read", "write", "remove"
        QString key;
        KeyStoreOptions options;
    };

    QCoro::Task<std::optional<QString>> read(QString key, KeyStoreOptions options) override;
    QCoro::Task<> write(QString key, QString value, KeyStoreOptions options) override;
    QCoro::Task<> remove(QString key, KeyStoreOptions options) override;

    QMap<QString, QString> items;
    QList<Call> calls;
    // When set, the operations of that kind throw a KeyStoreError of this kind.
    std::optional<KeyStoreError::Kind> readFailure;
    std::optional<KeyStoreError::Kind> writeFailure;
    std::optional<KeyStoreError::Kind> removeFailure;
    // Writes of these keys alone throw (a store that fails half-way through a sign-in).
    QStringList failingWriteKeys;
    // Keys whose removal fails (as removeFailure, else Other) while the others go.
    QStringList failingRemoveKeys;
};
