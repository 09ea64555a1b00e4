/*
 * Brings one block of the notification schedule in line with the subscribers' expiry times. A run
 * computes the reminders on a worker, withdraws pending keys that are no longer wanted, then files
 * the rest, giving the event loop a turn between small batches. Because the program can change
 * during each wait, a run compares the generation it started with against the current one and
 * stops when cancelAll() has raised it.
 */
#include "app/data/own_expiry_reminders.h"

#include "app/base/clock.h"
#include "app/base/data_workers.h"
#include "app/base/texts.h"
#include "app/data/expiry_reminder_plan.h"
#include "app/data/local_notifier.h"

#include <QPointer>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvex {

namespace {

constexpr int kBlock = notifyblocks::ownSubscriberExpiry;
constexpr qint64 kThrottleMs = 90'000;
// The event loop gets a turn after this many withdrawals or schedulings.
constexpr int kStepsPerTurn = 8;

} // namespace

OwnExpiryReminders::OwnExpiryReminders(std::function<LocalNotifier*()> notifier) : m_notifier(std::move(notifier)) { }

QCoro::Task<> OwnExpiryReminders::schedule(QList<Subscriber> subscribers, QString language, bool force)
{
    const QPointer<LocalNotifier> notifier = m_notifier ? m_notifier() : nullptr;
    if (!notifier)
        co_return;
    QPointer<OwnExpiryReminders> guard(this);
    // Remembered before the first wait, so that a cancelAll() during the planning already ends
    // this run.
    const quint64 generation = m_generation;
    const QDateTime now = appClock().now();
    // Tens of thousands of held rows are read off the UI thread.
    QFuture<QList<ExpiryReminder>> planning = QtConcurrent::run(&dataWorkers(),
        [held = std::move(subscribers), now] { return expiryRemindersWithin(mergeHeldSubscribers(held), now); });
    const QList<ExpiryReminder> reminders = co_await planning;
    // The order matters: `guard` is tested first because m_generation is read through this object,
    // which may be gone after a wait.
    const auto current = [&] { return guard && notifier && m_generation == generation; };
    if (!current())
        co_return;
    // The schedule is written once, after the run.
    const LocalNotifier::Hold hold(notifier);

    QSet<QString> wanted;
    wanted.reserve(reminders.size());
    for (const ExpiryReminder& r : reminders)
        wanted.insert(r.username);
    QStringList stale;
    for (const QString& key : notifier->pendingKeys(kBlock))
        if (!wanted.contains(key))
            stale.append(key);
    for (qsizetype i = 0; i < stale.size(); ++i) {
        notifier->cancel(kBlock, stale[i]);
        // No turn is given after the last item: 20 withdrawals pause after the 8th and 16th, 16
        // only after the 8th. The state is checked again after each pause.
        if ((i + 1) % kStepsPerTurn == 0 && i + 1 < stale.size()) {
            auto turn = delay(0ms, this);
            if (!co_await turn || !current())
                co_return;
        }
    }
    if (reminders.isEmpty())
        co_return;
    // Placed after the withdrawals, so a throttled run still removes stale reminders. A run 89,999
    // ms after the last is held back, one at 90,000 ms goes on. An empty plan returns above and
    // leaves m_lastRun as it was.
    if (!force && m_lastRun && m_lastRun->msecsTo(now) < kThrottleMs)
        co_return;
    m_lastRun = now;

    const QString title = appText(language, "notif_subscriber_expired_title");
    const QString body = appText(language, "notif_subscriber_expired_body");
    for (qsizetype i = 0; i < reminders.size(); ++i) {
        const ExpiryReminder& r = reminders[i];
        QString text = body;
        // The user name stands in when a subscriber has no display name.
        text.replace(u"%s"_s, r.displayName.isEmpty() ? r.username : r.displayName);
        // The user name is the key, so filing again replaces the earlier reminder instead of
        // adding a second one. An expiry that has passed by now files nothing, and the loop simply
        // goes on.
        notifier->scheduleAt(kBlock, r.username, title, text, r.expiry, u"subscriber_expiry:"_s + r.username);
        if ((i + 1) % kStepsPerTurn == 0 && i + 1 < reminders.size()) {
            auto turn = delay(0ms, this);
            if (!co_await turn || !current())
                co_return;
        }
    }
}

void OwnExpiryReminders::cancelAll()
{
    ++m_generation;
    // What was withdrawn no longer counts as a recent run: the next session plans at once.
    m_lastRun.reset();
    if (LocalNotifier* notifier = m_notifier ? m_notifier() : nullptr)
        notifier->cancelExpiryReminders();
}

// Leaves the generation and the time of the last run alone, so a run under way continues.
void OwnExpiryReminders::cancelFor(const QString& username)
{
    if (LocalNotifier* notifier = m_notifier ? m_notifier() : nullptr)
        notifier->cancel(kBlock, username);
}

} // namespace orvex
