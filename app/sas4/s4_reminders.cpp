/*
 * Plans SAS4 expiry notifications by handing the subscribers, converted to the shared list
 * records, to a planner kept between calls. Once a run has gone through, leftover SAS4 reminders
 * in the EarthLink block are withdrawn. A stored flag makes that cleanup happen a single time.
 */
#include "app/sas4/s4_reminders.h"

#include "app/data/local_notifier.h"
#include "app/earthlink/el_expiry_reminders.h"
#include "app/earthlink/el_session.h"
#include "app/sas4/s4_classify.h"

#include <QSet>

#include <memory>

namespace orvex {

namespace {

std::unique_ptr<ElExpiryReminders>& sas4Planner()
{
    static std::unique_ptr<ElExpiryReminders> planner;
    if (!planner)
        planner = std::make_unique<ElExpiryReminders>(notifyblocks::sas4Expiry, QStringLiteral("s4_expiry:"));
    return planner;
}

} // namespace

void migrateSas4AlarmBand(LocalNotifier& notifier, ElSessionHost& host, const QList<Sas4Subscriber>& subscribers)
{
    if (host.storedText(s4keys::alarmBand) == u"true")
        return;
    QSet<QString> old;
    for (const Sas4Subscriber& s : subscribers)
        old.insert(QStringLiteral("s4:") + s.username);
    // Only keys built from the given subscribers are cancelled, "ali" as "s4:ali", so the block's
    // other reminders stay.
    for (const QString& key : notifier.pendingKeys(notifyblocks::earthlinkExpiry))
        if (old.contains(key))
            notifier.cancel(notifyblocks::earthlinkExpiry, key);
    host.storeText(s4keys::alarmBand, QStringLiteral("true"));
}

bool planSas4ExpiryReminders(LocalNotifier& notifier, ElSessionHost& host, const QList<Sas4Subscriber>& subscribers,
    const QString& language, bool force)
{
    if (subscribers.isEmpty())
        return false;
    // The reminders read the same view of a subscriber the lists do: enabled, named, due.
    QList<ElSubscriber> records;
    records.reserve(subscribers.size());
    for (const Sas4Subscriber& s : subscribers)
        records.append(sas4ListRecord(s));
    if (!sas4Planner()->plan(notifier, records, language, force))
        return false;
    // Has to follow the early returns: with an empty list it would set its flag without
    // withdrawing anything.
    migrateSas4AlarmBand(notifier, host, subscribers);
    return true;
}

void resetSas4RemindersForTests()
{
    sas4Planner().reset();
}

} // namespace orvex
