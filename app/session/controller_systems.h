#pragma once

#include "app/session/management_system.h"

#include <QPointer>

#include <functional>

namespace orvex {

class AppController;

// The account systems fetch over the controller's session: each call takes the client of the
// session current at that moment; none when the request fails or the controller is gone.
AccountSystemsFetch accountSystemsFetchFor(AppController& controller);

// Calls `follow` with the signed-in user's id now and whenever it changes, for as long as
// `context` lives.
void followSignedInUserId(AppController& controller, QObject* context, std::function<void(const QString&)> follow);

// Feeds both notifiers the signed-in user's id now and whenever it changes, so that each user's
// system choice and systems record follow sign-in, account switch, sign-out and expiry.
void followSignedInUser(
    AppController& controller, ManagementSystemNotifier& systems, AccountSystemsNotifier& accountSystems);

} // namespace orvex
