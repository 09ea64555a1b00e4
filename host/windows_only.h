#pragma once

#include <string>
#include <vector>

class QWidget;

namespace orvex {

// What only Windows has. Elsewhere these do nothing: a Linux program inherits its terminal, has
// no COM, and its title bar belongs to the window manager.

// Attaches to the parent's console; opens one of its own only under a debugger.
void prepareConsole();
void initializeCom();
void uninitializeCom();
// Dark or light title bar after the user's "AppsUseLightTheme" setting.
void updateTitleBarTheme(QWidget* window);

} // namespace orvex
