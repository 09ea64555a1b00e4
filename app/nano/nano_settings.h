#pragma once

#include "app/nano/nano_records.h"

#include <QString>
#include <functional>

#include <optional>

namespace orvex {

// How a screen reads and replaces the run's common Nano login (the session's holder keeps it, in
// memory only).
struct NanoSettingsAccess
{
    std::function<std::optional<NanoSettings>()> read;
    std::function<void(const NanoSettings&)> write;

    std::optional<NanoSettings> value() const { return read ? read() : std::nullopt; }
    void set(const NanoSettings& settings) const
    {
        if (write)
            write(settings);
    }
};

// Whether the common login names a user (blanks alone do not).
inline bool hasNanoUsername(const NanoSettings& settings)
{
    return !settings.username.trimmed().isEmpty();
}

// Whether a text is a dotted IPv4 address, each part 0..255 (the whole text, nothing around it).
bool isValidNanoIp(const QString& text);
// The text for an address that is not a valid IPv4 one; with the hint to the search button where
// the screen has one.
QString nanoInvalidIpText(bool withSearchHint);

} // namespace orvex
