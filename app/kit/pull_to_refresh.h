#pragma once

#include <functional>

class QAbstractScrollArea;

namespace orvex {

// Runs `refresh` when the list is pulled down at its top (a drag of the mouse or the wheel) or on
// F5 / the platform's refresh key. The watcher lives as long as the scroll area.
void installPullToRefresh(QAbstractScrollArea* scroll, std::function<void()> refresh);

} // namespace orvex
