#pragma once

#include <QLatin1StringView>

// Route names of the shell's own pages.
namespace orvex::shell_routes {
// The own system's frame: its tabs and menu come from the areas' registrations.
inline constexpr QLatin1StringView ownSystemShell("/tabs");
} // namespace orvex::shell_routes
