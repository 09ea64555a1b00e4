#pragma once

#include "app/subscribers/subscriber.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace orvex {

// The local-notification side of the own system's subscriber expiry reminders. The controller
// checks the app setting and hands over the subscribers of its held views, view after view; the
// notifications area fills these hooks with its `LocalNotifier` work (merging by user name,
// withdrawing stale reminders, its 90 s throttle unless forced). Until it does, nothing is
// scheduled or cancelled.
struct ExpiryReminderHooks
{
    std::function<QCoro::Task<>(QList<Subscriber> subscribers, QString language, bool force)> schedule;
    // Cancels the reminders of block 1,000,000 (`LocalNotifier.cancelExpiryReminders`).
    std::function<void()> cancel;
};

ExpiryReminderHooks& expiryReminderHooks();

} // namespace orvex
