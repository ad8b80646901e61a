#pragma once

#include "services/platform/secure_key_store.h"

// The key store over qtkeychain, which talks to the Secret Service (gnome-keyring, KWallet's
// secret service) of the session bus. Never falls back to a plain-text file: without a
// working store every call fails.
//
// Of the option map only "accountName" applies here: it is the service name the items lie
// under. The Secret Service keeps items in the user's login keyring, readable while it is
// unlocked and never synchronized elsewhere, which is what the other options ask for.
class LinuxSecureKeyStore : public SecureKeyStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key, KeyStoreOptions options) override;
    QCoro::Task<> write(QString key, QString value, KeyStoreOptions options) override;
    QCoro::Task<> remove(QString key, KeyStoreOptions options) override;

    // The attributes qtkeychain files an item under in the Secret Service.
    static QMap<QString, QString> secretServiceAttributes(const QString &service,
                                                          const QString &key);

private:
    static QString serviceName(const KeyStoreOptions &options);
    // Whether the Secret Service holds the item but keeps it locked. qtkeychain reports such
    // an item as missing when unlocking fails, which would pass a locked store off as empty.
    static QCoro::Task<bool> itemIsLocked(QString service, QString key);
};
