#pragma once

#include "app/subscribers/subscriber.h"

#include <QList>
#include <QString>

#include <functional>

namespace orvex {

// The local-notification side of the own system's subscriber expiry reminders. The controller
// decides when reminders are planned (its 90 s throttle, the app setting) and hands the held
// subscribers over; the notifications area fills these hooks with its `LocalNotifier` work.
// Until it does, nothing is scheduled or cancelled.
struct ExpiryReminderHooks
{
    // Plans reminders for the subscribers (merged by user name) in the given language.
    std::function<void(const QList<Subscriber>& subscribers, const QString& language)> schedule;
    // Cancels the reminders of block 1,000,000 (`LocalNotifier.cancelExpiryReminders`).
    std::function<void()> cancel;
};

ExpiryReminderHooks& expiryReminderHooks();

} // namespace orvex
