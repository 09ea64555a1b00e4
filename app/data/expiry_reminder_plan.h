#pragma once

#include "app/subscribers/subscriber.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace orvex {

// The strict reader of subscriber expiry texts: "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd", "M/d/yyyy
// HH:mm:ss" and "MM/dd/yyyy HH:mm:ss" as local time, every field in range and nothing around it
// but spaces; "", "-" and "up-" are no expiry.
std::optional<QDateTime> parseReminderExpiry(const QString& text);

struct ExpiryReminder
{
    QString username;
    QString displayName;
    QDateTime expiry;
    bool operator==(const ExpiryReminder&) const = default;
};

// One subscriber per user name over the held views, walked in their order: one disabled by hand
// in any view stays so; else the latest readable expiry wins. A replaced one keeps its place.
QList<Subscriber> mergeHeldSubscribers(const QList<Subscriber>& subscribers);

// The reminders of the subscribers (merged) expiring after `now` and within 14 days of it.
QList<ExpiryReminder> expiryRemindersWithin(const QList<Subscriber>& merged, const QDateTime& now);

} // namespace orvex
