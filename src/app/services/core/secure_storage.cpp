#include "services/core/secure_storage.h"

#include "services/platform/platform_registry.h"
#include "services/platform/secure_key_store.h"

#include <utility>

const SecureStorage secureStorage;

SecureStorage::SecureStorage()
    : m_options(FixedMacOsOptions().toMap())
{}

QCoro::Task<std::optional<QString>> SecureStorage::read(QString key) const
{
    auto store = PlatformRegistry::instance().get<SecureKeyStore>();
    co_return co_await store->read(key, m_options);
}

QCoro::Task<> SecureStorage::write(QString key, QString value) const
{
    auto store = PlatformRegistry::instance().get<SecureKeyStore>();
    co_await store->write(key, value, m_options);
}

QCoro::Task<> SecureStorage::remove(QString key) const
{
    auto store = PlatformRegistry::instance().get<SecureKeyStore>();
    co_await store->remove(key, m_options);
}

QCoro::Task<ServiceAnswer<std::optional<QString>>> SecureStorage::readAnswer(QString key) const
{
    return serviceAnswerOf(read(std::move(key)));
}

QCoro::Task<ServiceAnswer<void>> SecureStorage::writeAnswer(QString key, QString value) const
{
    return serviceAnswerOf(write(std::move(key), std::move(value)));
}
