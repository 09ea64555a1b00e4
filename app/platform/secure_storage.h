#pragma once

#include "app/platform/platform_result.h"
#include "app/platform/plugin_registry.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace orvex {

// A protected store for the user's secrets (tokens, remembered passwords), text values by key.
// Reads, writes and deletes may fail; a read of a missing key succeeds without a value.
class SecureStorage : public Plugin
{
public:
    static constexpr const char* kPluginName = "secure_storage";

    // False once the store knows that no keychain answers: secrets then live in memory for this
    // run only and are gone at the next start.
    virtual bool isPersistent() const = 0;

    virtual QCoro::Task<PlatformResult<std::optional<QString>>> read(QString key) = 0;
    virtual QCoro::Task<PlatformStatus> write(QString key, QString value) = 0;
    virtual QCoro::Task<PlatformStatus> remove(QString key) = 0;
};

} // namespace orvex
