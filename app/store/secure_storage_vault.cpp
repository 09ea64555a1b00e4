/*
 * Adapts the platform's secure storage to the store's three vault calls, turning each result into
 * plain values. The storage is held by reference and must outlive the vault.
 */
#include "app/store/secure_storage_vault.h"

#include "app/platform/plugin_registry.h"
#include "app/platform/secure_storage.h"

namespace orvex {

QCoro::Task<SecretVault::Read> SecureStorageVault::read(QString key)
{
    // Awaited from locals: the key is copied into the call, and GCC 12 destroys temporaries of a
    // co_await expression twice.
    auto reading = m_storage.read(key);
    const auto result = co_await reading;
    // A failed read returns the default Read with ok false, so callers can tell it from a read
    // that worked.
    if (!result.ok())
        co_return Read{};
    co_return Read{true, result.value()};
}

QCoro::Task<bool> SecureStorageVault::write(QString key, QString value)
{
    auto writing = m_storage.write(key, value);
    const auto status = co_await writing;
    co_return status.ok();
}

QCoro::Task<bool> SecureStorageVault::remove(QString key)
{
    auto removing = m_storage.remove(key);
    const auto status = co_await removing;
    co_return status.ok();
}

SecretVault* applicationVault()
{
    static std::unique_ptr<SecureStorageVault> vault;
    if (!vault) {
        SecureStorage* storage = pluginRegistry().find<SecureStorage>();
        // Nothing is kept on this path, so a later call looks the plug-in up again; once made, the
        // same vault is returned.
        if (!storage || !storage->isPersistent())
            return nullptr;
        vault = std::make_unique<SecureStorageVault>(*storage);
    }
    return vault.get();
}

} // namespace orvex
