#pragma once

#include <functional>

class QScrollArea;

namespace orvex {

// Runs `refresh` when the list is pulled down at its top (wheel or drag) or on F5. The watcher
// lives as long as the scroll area.
void installPullToRefresh(QScrollArea* scroll, std::function<void()> refresh);

} // namespace orvex
