#pragma once

#include "app/kit/guide_tour.h"

class QWidget;

namespace orvex {

class AppController;
class GuideTourLauncher;

// Places the launcher of `tour` on `screen` for the signed-in user of `controller`, with the tours
// he has seen kept in the store; it follows a change of user. nullptr without a controller.
GuideTourLauncher* installTourLauncher(QWidget* screen, AppController* controller, GuideTour tour);

} // namespace orvex
