#pragma once

#include "app/kit/guide_tour.h"

#include <QList>

class QWidget;

namespace orvex {

class AppController;

// Puts one starter per tour on a screen, for the signed-in user (followed as he changes), with the
// tours he has seen kept in the store. Every area's screens start their tours through it.
void installScreenTours(QWidget* screen, AppController* controller, const QList<GuideTour>& tours);

} // namespace orvex
