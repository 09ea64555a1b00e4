/*
 * Keeps one block of pending local notifications in step with the subscribers about to expire.
 * plan applies its skip rules, asks elExpiryRemindersDue for the wanted reminders, cancels the
 * pending ones outside that set and schedules the rest, with the user id as the key throughout.
 */
#include "app/earthlink/el_expiry_reminders.h"

#include "app/base/clock.h"
#include "app/data/local_notifier.h"

#include <QSet>

namespace orvex {

namespace {
constexpr qint64 kRemindersWindowSeconds = 14 * 24 * 3600;
constexpr qint64 kRemindersThrottleMs = 90'000;
} // namespace

QList<ElReminder> elExpiryRemindersDue(
    const QList<ElSubscriber>& subscribers, const QString& lang, const QDateTime& now)
{
    const bool ar = lang == u"ar";
    const QString title = ar ? QStringLiteral("انتهاء اشتراك") : QStringLiteral("Subscription expired");
    const QString body = ar ? QStringLiteral("انتهى اشتراك %s") : QStringLiteral("Subscription of %s has expired");
    const QDateTime end = now.addSecs(kRemindersWindowSeconds);
    QList<ElReminder> out;
    for (const ElSubscriber& s : subscribers) {
        // The window excludes its start and includes its end: at noon on the 1st, an expiry at
        // noon on the 15th is in and one second later is out. The test for a missing expiry must
        // stay ahead of the dereferences.
        if (s.userId.isEmpty() || !s.expiresAt || *s.expiresAt <= now || *s.expiresAt > end || !s.active || s.blocked)
            continue;
        QString text = body;
        text.replace(QStringLiteral("%s"), s.displayName.isEmpty() ? s.userId : s.displayName);
        out.append({s.userId, title, text, *s.expiresAt});
    }
    return out;
}

ElExpiryReminders::ElExpiryReminders() : ElExpiryReminders(notifyblocks::earthlinkExpiry, QStringLiteral("el_expiry:"))
{ }

ElExpiryReminders::ElExpiryReminders(int block, QString payloadPrefix)
    : m_block(block), m_payloadPrefix(std::move(payloadPrefix))
{ }

bool ElExpiryReminders::plan(
    LocalNotifier& notifier, const QList<ElSubscriber>& subscribers, const QString& lang, bool force)
{
    // An empty list leaves the pending reminders alone and does not start the 90 s wait, as
    // m_lastRunMs is set further down.
    if (subscribers.isEmpty())
        return false;
    const qint64 now = nowMs();
    if (!force && m_lastRunMs && now - *m_lastRunMs < kRemindersThrottleMs)
        return false;
    // A forced run passes the wait but still restarts it for the unforced ones.
    m_lastRunMs = now;
    const QList<ElReminder> due = elExpiryRemindersDue(subscribers, lang, appClock().now());
    QSet<QString> wanted;
    for (const ElReminder& r : due)
        wanted.insert(r.userId);
    for (const QString& key : notifier.pendingKeys(m_block))
        if (!wanted.contains(key))
            notifier.cancel(m_block, key);
    // Reminders already pending are handed over again too, so a changed name, language or expiry
    // reaches the notifier.
    for (const ElReminder& r : due)
        notifier.scheduleAt(m_block, r.userId, r.title, r.body, r.at, m_payloadPrefix + r.userId);
    return true;
}

} // namespace orvex
