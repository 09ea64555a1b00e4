#pragma once

#include "app/kit/guide_tour.h"

namespace orvex {

// The devices tab's sections, add button and header controls.
GuideTour devicesTour();
// The first broadcast card: the card, its edit button, its clients figure and its read method;
// after the first tour.
GuideTour devicesCardTour();

} // namespace orvex
