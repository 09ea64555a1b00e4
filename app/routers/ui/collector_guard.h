#pragma once

#include <QString>

#include <optional>

namespace orvex {

class AppController;

// Lets managers through, and collectors whose permissions grant `permission`; otherwise warns
// ("col_not_permitted"), reloads the user and answers true (blocked). Without a permission every
// collector is blocked. Every area's screens guard their actions with it.
bool guardCollectorPermission(AppController* controller, const std::optional<QString>& permission);

} // namespace orvex
