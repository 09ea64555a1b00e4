#pragma once

#include "app/store/secret_vault.h"

namespace orvex {

class SecureStorage;

// The store's secrets in the platform's secure storage plug-in.
class SecureStorageVault final : public SecretVault
{
public:
    explicit SecureStorageVault(SecureStorage& storage) : m_storage(storage) { }

    QCoro::Task<Read> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

private:
    SecureStorage& m_storage;
};

// The vault of this run: the registered secure storage when it keeps values across runs, else
// none (the secrets then stay in memory for the run).
SecretVault* applicationVault();

} // namespace orvex
