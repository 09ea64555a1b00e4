#pragma once

#include "app/store/secret_vault.h"

#include <QHash>

namespace orvex::test {

// A secure storage stand-in: keeps secrets in a map that outlives the stores opened on it, or,
// when `available` is false, fails every call like a desktop without a keychain.
class MemoryVault final : public SecretVault
{
public:
    explicit MemoryVault(bool available = true) : m_available(available) { }

    QCoro::Task<Read> read(QString key) override
    {
        if (!m_available)
            co_return Read{};
        const auto it = m_values.constFind(key);
        co_return Read{true, it == m_values.cend() ? std::nullopt : std::optional<QString>(*it)};
    }
    QCoro::Task<bool> write(QString key, QString value) override
    {
        if (m_available)
            m_values.insert(key, value);
        co_return m_available;
    }
    QCoro::Task<bool> remove(QString key) override
    {
        if (m_available)
            m_values.remove(key);
        co_return m_available;
    }

    QHash<QString, QString> m_values;

private:
    bool m_available;
};

} // namespace orvex::test
