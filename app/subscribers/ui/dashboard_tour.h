#pragma once

#include "app/kit/guide_tour.h"

namespace orvex {

// The dashboard's tour "orvex_dashboard": the ring, the live chart, the counters, then the own
// frame's add button, views, menu and tabs. It starts once the ring is on screen.
GuideTour dashboardTour();

} // namespace orvex
