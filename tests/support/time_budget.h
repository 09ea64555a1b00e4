#pragma once

#include <QtGlobal>

namespace orvex::test {

// Code built with AddressSanitizer runs several times slower; a test's time budget is multiplied
// by this so that it still catches a slow path, not the instrumentation.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr qint64 kSlowdown = 4;
#else
inline constexpr qint64 kSlowdown = 1;
#endif

// `ms` of a plain build, in this build.
constexpr qint64 budgetMs(qint64 ms)
{
    return ms * kSlowdown;
}

} // namespace orvex::test
