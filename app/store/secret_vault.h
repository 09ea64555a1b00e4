#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace orvex {

class SecureStorage;

// Where the store keeps its secret keys: the platform's secure storage, seen through the three
// calls the store needs. A failed read means the value is unknown for this run.
class SecretVault
{
public:
    struct Read
    {
        bool ok = false;
        std::optional<QString> value;
    };

    virtual ~SecretVault() = default;
    virtual QCoro::Task<Read> read(QString key) = 0;
    virtual QCoro::Task<bool> write(QString key, QString value) = 0;
    virtual QCoro::Task<bool> remove(QString key) = 0;
};

} // namespace orvex
