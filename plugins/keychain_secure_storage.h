#pragma once

#include "app/platform/secure_storage.h"

#include <QHash>

#include <memory>

namespace orvex {

// Secrets in the desktop's keychain (Secret Service, KWallet or the system's credential store)
// through qtkeychain. Never falls back to a plain file.
class KeychainSecureStorage final : public SecureStorage
{
public:
    explicit KeychainSecureStorage(QString service = QStringLiteral("Orvex Pro"));

    bool isPersistent() const override { return true; }
    QCoro::Task<PlatformResult<std::optional<QString>>> read(QString key) override;
    QCoro::Task<PlatformStatus> write(QString key, QString value) override;
    QCoro::Task<PlatformStatus> remove(QString key) override;

private:
    QString m_service;
};

// Puts a keychain first and, when it turns out that no keychain answers (no backend, or it fails
// before it ever answered), keeps secrets in memory for the rest of the run. Once the keychain has
// answered, its later failures are reported as they are.
class FallbackSecureStorage final : public SecureStorage
{
public:
    explicit FallbackSecureStorage(std::unique_ptr<SecureStorage> keychain);

    bool isPersistent() const override { return !m_memoryOnly; }
    QCoro::Task<PlatformResult<std::optional<QString>>> read(QString key) override;
    QCoro::Task<PlatformStatus> write(QString key, QString value) override;
    QCoro::Task<PlatformStatus> remove(QString key) override;

    // Whether an error of the keychain means that there is no usable keychain at all.
    static bool meansNoKeychain(const PlatformError& error);

private:
    // Decides after a keychain call whether to stay with it; true when the memory takes over.
    bool fallBackAfter(const std::optional<PlatformError>& error);

    std::unique_ptr<SecureStorage> m_keychain;
    bool m_memoryOnly = false;
    bool m_keychainAnswered = false;
    QHash<QString, QString> m_memory;
};

} // namespace orvex
