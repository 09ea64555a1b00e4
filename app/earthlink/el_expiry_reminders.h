#pragma once

// The EarthLink expiry reminders: one local notification per EarthLink subscriber whose
// subscription ends within the next 14 days, at the moment it ends, in the block of ids from
// 3,000,000; reminders of subscribers that left the set are withdrawn.

#include "app/earthlink/el_records.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace orvex {

class LocalNotifier;

struct ElReminder
{
    QString userId;
    QString title;
    QString body;
    QDateTime at;
};

// The reminders wanted now, in list order: a user id, an expiry after now and at most 14 days
// ahead, active and not blocked. Texts in Arabic for "ar", else English.
QList<ElReminder> elExpiryRemindersDue(
    const QList<ElSubscriber>& subscribers, const QString& lang, const QDateTime& now);

// One planner per worker: its runs are at least 90 s apart unless forced. It files its reminders in
// a block of ids, keyed by user id, their payload that prefix and the user id (another panel's
// planner names its own).
class ElExpiryReminders
{
public:
    ElExpiryReminders();
    ElExpiryReminders(int block, QString payloadPrefix);

    // Brings the block in line with the list; false when skipped (an empty list, or within 90 s).
    bool plan(LocalNotifier& notifier, const QList<ElSubscriber>& subscribers, const QString& lang, bool force = false);

private:
    int m_block;
    QString m_payloadPrefix;
    std::optional<qint64> m_lastRunMs;
};

} // namespace orvex
