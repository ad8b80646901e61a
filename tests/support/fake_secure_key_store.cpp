#include "support/fake_secure_key_store.h"

QCoro::Task<std::optional<QString>> FakeSecureKeyStore::read(QString key, KeyStoreOptions options)
{
    calls.append({QStringLiteral("read"), key, options});
    if (readFailure)
        throw KeyStoreError(*readFailure, QStringLiteral("fake read failure"));
    if (!items.contains(key))
        co_return std::nullopt;
    co_return items.value(key);
}

QCoro::Task<> FakeSecureKeyStore::write(QString key, QString value, KeyStoreOptions options)
{
    calls.append({QStringLiteral("write"), key, options});
    if (writeFailure || failingWriteKeys.contains(key))
        throw KeyStoreError(writeFailure.value_or(KeyStoreError::Kind::Locked),
                            QStringLiteral("fake write failure"));
    items.insert(key, value);
    co_return;
}

QCoro::Task<> FakeSecureKeyStore::remove(QString key, KeyStoreOptions options)
{
    calls.append({QStringLiteral("remove"), key, options});
    if (removeFailure || failingRemoveKeys.contains(key))
        throw KeyStoreError(removeFailure.value_or(KeyStoreError::Kind::Other),
                            QStringLiteral("fake remove failure"));
    items.remove(key);
    co_return;
}
