#pragma once

#include <QString>

#include <optional>

namespace orvex {

class AppController;

// The gate of an action a collector may lack: lets managers through, and collectors whose
// permissions grant `permission`; otherwise warns ("col_not_permitted"), reloads the signed-in
// user and answers true (blocked). Without a permission every collector is blocked. The first
// area's screens hold it so that every area's screens can call it.
bool guardCollectorPermission(AppController* controller, const std::optional<QString>& permission);

} // namespace orvex
