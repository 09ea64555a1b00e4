#pragma once

#include <QString>

#include <utility>
#include <variant>

namespace orvex {

// A backend failure as users see it.
struct ApiError
{
    int code = 0; // HTTP status; 0 for transport failures and replies without one
    QString message;
    bool offline = false; // the backend could not be reached
    QString blocked; // the reply's data "blocked", e.g. "el_not_bound"
    QString account; // the reply's data "account"

    // The one transport failure: code 0, "Could not connect to network", offline.
    static const ApiError& transportFailure();
    bool operator==(const ApiError&) const = default;
};

// The value of a command, whose reply data is not needed.
struct NoValue
{
    bool operator==(const NoValue&) const = default;
};

template <typename T> struct ApiSuccess
{
    T value;
};

struct ApiFailure
{
    ApiError error;
};

// What every backend call returns: a success with a value or a failure with an ApiError.
template <typename T> class ApiResult
{
public:
    // An empty failure, for containers and waiters that need a default.
    ApiResult() : m_v(ApiFailure{}) { }
    ApiResult(ApiSuccess<T> success) : m_v(std::move(success)) { }
    ApiResult(ApiFailure failure) : m_v(std::move(failure)) { }

    bool isSuccess() const { return std::holds_alternative<ApiSuccess<T>>(m_v); }
    bool isFailure() const { return !isSuccess(); }
    // Only valid on success.
    const T& value() const { return std::get<ApiSuccess<T>>(m_v).value; }
    // Only valid on failure.
    const ApiError& error() const { return std::get<ApiFailure>(m_v).error; }

private:
    std::variant<ApiSuccess<T>, ApiFailure> m_v;
};

using CommandResult = ApiResult<NoValue>;

} // namespace orvex
