#include "plugins/linux_secure_key_store.h"

#include "services/platform/key_store_error.h"
#include "services/platform/mac_os_options.h"

#include <QCoreApplication>
#include <QCoroDBusPendingCall>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QMap>

#include <qt6keychain/keychain.h>

#include <coroutine>
#include <memory>

// Held in coroutine frames, so it cannot live in an anonymous namespace.
namespace keychain_await {

// Starts a job and resumes the waiting coroutine from the GUI thread's event loop once the
// job has finished, whichever thread qtkeychain reports from.
struct KeychainJobAwaiter
{
    QKeychain::Job *job;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        QObject::connect(
            job, &QKeychain::Job::finished, QCoreApplication::instance(),
            [handle](QKeychain::Job *) { handle.resume(); },
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        job->start();
    }
    void await_resume() const noexcept {}
};

} // namespace keychain_await

namespace {

struct KeychainJobDeleter
{
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};

template <typename Job> using KeychainJobPtr = std::unique_ptr<Job, KeychainJobDeleter>;

template <typename Job>
KeychainJobPtr<Job> makeKeychainJob(const QString &service, const QString &key)
{
    KeychainJobPtr<Job> job(new Job(service));
    job->setAutoDelete(false);
    // Without a store there is nowhere safe to put a secret; a plain-text file is not one.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

[[noreturn]] void throwKeychainFailure(QKeychain::Error error, const QString &errorString)
{
    using Kind = KeyStoreError::Kind;
    Kind kind = Kind::Other;
    switch (error) {
    case QKeychain::NoBackendAvailable:
        kind = Kind::Unavailable;
        break;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        kind = Kind::AccessDenied;
        break;
    default:
        break;
    }
    const QString lower = errorString.toLower();
    if (lower.contains(QLatin1String("locked"))) {
        kind = Kind::Locked;
    } else if (lower.contains(QLatin1String("org.freedesktop.secrets"))
               || lower.contains(QLatin1String("autolaunch"))
               || lower.contains(QLatin1String("could not connect"))
               || lower.contains(QLatin1String("dbus_session_bus_address"))) {
        kind = Kind::Unavailable;
    }
    const QString text =
        errorString.isEmpty() ? QStringLiteral("qtkeychain error %1").arg(int(error)) : errorString;
    throw KeyStoreError(kind, text);
}

} // namespace

QString LinuxSecureKeyStore::serviceName(const KeyStoreOptions &options)
{
    const QString account = options.value(QStringLiteral("accountName"));
    return account.isEmpty() ? QString::fromLatin1(MacOsOptions::defaultAccountName) : account;
}

QMap<QString, QString> LinuxSecureKeyStore::secretServiceAttributes(const QString &service,
                                                                    const QString &key)
{
    return {{QStringLiteral("server"), service}, {QStringLiteral("user"), key}};
}

QCoro::Task<std::optional<QString>> LinuxSecureKeyStore::read(QString key, KeyStoreOptions options)
{
    const QString service = serviceName(options);
    auto job = makeKeychainJob<QKeychain::ReadPasswordJob>(service, key);
    keychain_await::KeychainJobAwaiter finished{job.get()};
    co_await finished;
    switch (job->error()) {
    case QKeychain::NoError:
        co_return job->textData();
    case QKeychain::EntryNotFound: {
        const bool locked = co_await itemIsLocked(service, key);
        if (locked)
            throw KeyStoreError(KeyStoreError::Kind::Locked,
                                QStringLiteral("the keyring holding \"%1\" is locked").arg(key));
        co_return std::nullopt;
    }
    default:
        throwKeychainFailure(job->error(), job->errorString());
    }
}

QCoro::Task<> LinuxSecureKeyStore::write(QString key, QString value, KeyStoreOptions options)
{
    auto job = makeKeychainJob<QKeychain::WritePasswordJob>(serviceName(options), key);
    job->setTextData(value);
    keychain_await::KeychainJobAwaiter finished{job.get()};
    co_await finished;
    if (job->error() != QKeychain::NoError)
        throwKeychainFailure(job->error(), job->errorString());
}

QCoro::Task<> LinuxSecureKeyStore::remove(QString key, KeyStoreOptions options)
{
    const QString service = serviceName(options);
    auto job = makeKeychainJob<QKeychain::DeletePasswordJob>(service, key);
    keychain_await::KeychainJobAwaiter finished{job.get()};
    co_await finished;
    switch (job->error()) {
    case QKeychain::NoError:
    case QKeychain::EntryNotFound: {
        // Nothing to remove is what the caller wants. But a locked keyring hides its items
        // from the removal, which then reports success while the item stays: a logout would
        // leave its tokens behind.
        const bool locked = co_await itemIsLocked(service, key);
        if (locked)
            throw KeyStoreError(KeyStoreError::Kind::Locked,
                                QStringLiteral("the keyring holding \"%1\" is locked").arg(key));
        break;
    }
    default:
        throwKeychainFailure(job->error(), job->errorString());
    }
}

QCoro::Task<bool> LinuxSecureKeyStore::itemIsLocked(QString service, QString key)
{
    static const QMetaType registered = qDBusRegisterMetaType<QMap<QString, QString>>();
    Q_UNUSED(registered);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    call.setAutoStartService(false);
    call << QVariant::fromValue(secretServiceAttributes(service, key));
    const QDBusMessage reply = co_await QDBusConnection::sessionBus().asyncCall(call, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
        co_return false; // no Secret Service to ask (another backend): trust qtkeychain
    const auto locked = qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(1));
    co_return !locked.isEmpty();
}
