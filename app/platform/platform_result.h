#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace orvex {

// The text every stand-in service answers with on this desktop platform.
inline constexpr QStringView kNotAvailableOnThisPlatform = u"not available on this platform";

// What a platform service reports when it fails: a short code ("unavailable", "failed", "denied",
// a keychain or Firebase code) and a human-readable message.
struct PlatformError
{
    QString code;
    QString message;

    static PlatformError unavailable()
    {
        return {QStringLiteral("unavailable"), kNotAvailableOnThisPlatform.toString()};
    }
    bool operator==(const PlatformError&) const = default;
};

// Success or a PlatformError, for operations without a value.
struct PlatformStatus
{
    std::optional<PlatformError> error;

    static PlatformStatus success() { return {}; }
    static PlatformStatus failure(PlatformError e) { return {std::move(e)}; }
    bool ok() const { return !error; }
};

// A value or a PlatformError.
template <typename T> class PlatformResult
{
public:
    // A result that was never set (QCoro needs the default); it reads as a failure.
    PlatformResult() : m_error(PlatformError{QStringLiteral("unset"), QString()}) { }
    static PlatformResult success(T value) { return PlatformResult(Success{}, std::move(value)); }
    static PlatformResult failure(PlatformError error) { return PlatformResult(Failure{}, std::move(error)); }

    bool ok() const { return !m_error; }
    // Only valid when ok().
    const T& value() const { return *m_value; }
    T& value() { return *m_value; }
    const PlatformError& error() const { return *m_error; }

private:
    struct Success
    { };
    struct Failure
    { };
    PlatformResult(Success, T value) : m_value(std::move(value)) { }
    PlatformResult(Failure, PlatformError error) : m_error(std::move(error)) { }
    std::optional<T> m_value;
    std::optional<PlatformError> m_error;
};

} // namespace orvex
