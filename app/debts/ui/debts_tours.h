#pragma once

#include "app/kit/guide_tour.h"

class QWidget;

namespace orvex {

class AppController;

// The debts screen's header, search and shortcuts, once the debts have loaded.
GuideTour debtsTour(AppController* controller);
// The first debt card: its picture, the card and its payment actions; after the first tour.
GuideTour debtsCardTour();

// Puts the two tours' starters on the debts screen, for the signed-in user (followed as he changes).
void installDebtsTours(QWidget* screen, AppController* controller);

} // namespace orvex
