#pragma once

#include <QString>

namespace orvex {

// The device name this program sends with its sign-in; the backend lists a manager's devices by it.
inline QString loginDeviceName()
{
    return QStringLiteral("Orvex Pro desktop");
}

} // namespace orvex
