#include "app/store/secure_storage_vault.h"

#include "app/platform/plugin_registry.h"
#include "app/platform/secure_storage.h"

namespace orvex {

QCoro::Task<SecretVault::Read> SecureStorageVault::read(QString key)
{
    const auto result = co_await m_storage.read(key);
    if (!result.ok())
        co_return Read{};
    co_return Read{true, result.value()};
}

QCoro::Task<bool> SecureStorageVault::write(QString key, QString value)
{
    const auto status = co_await m_storage.write(key, value);
    co_return status.ok();
}

QCoro::Task<bool> SecureStorageVault::remove(QString key)
{
    const auto status = co_await m_storage.remove(key);
    co_return status.ok();
}

SecretVault* applicationVault()
{
    static std::unique_ptr<SecureStorageVault> vault;
    if (!vault) {
        SecureStorage* storage = pluginRegistry().find<SecureStorage>();
        if (!storage || !storage->isPersistent())
            return nullptr;
        vault = std::make_unique<SecureStorageVault>(*storage);
    }
    return vault.get();
}

} // namespace orvex
