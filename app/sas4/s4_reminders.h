#pragma once

// The SAS4 expiry reminders: one local notification per SAS4 subscriber whose subscription ends
// within the next 14 days, at the moment it ends, in the SAS4 block of ids, withdrawn when he left
// the set; planned at most every 90 s in a run unless forced. A one-time pass withdraws the
// reminders an earlier version filed in the EarthLink block under "s4:" and the username.

#include "app/sas4/s4_records.h"

#include <QList>
#include <QString>

namespace orvex {

class ElSessionHost;
class LocalNotifier;

namespace s4keys {
inline const QString alarmBand = QStringLiteral("s4_alarm_band_v2");
} // namespace s4keys

// False when nothing ran: an empty list, or within 90 s of the last run (unless forced).
bool planSas4ExpiryReminders(LocalNotifier& notifier, ElSessionHost& host, const QList<Sas4Subscriber>& subscribers,
    const QString& language, bool force = false);
void migrateSas4AlarmBand(LocalNotifier& notifier, ElSessionHost& host, const QList<Sas4Subscriber>& subscribers);
// Tests start a new run.
void resetSas4RemindersForTests();

} // namespace orvex
