#pragma once

#include "app/base/enums.h"

namespace orvex {

// The navigation programs a located place can be opened in.
ORVEX_ENUM(NavApp, "NavApp", googleMaps, waze)

} // namespace orvex
