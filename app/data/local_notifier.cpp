/*
 * Keeps scheduled notifications in memory by block and key, mirrors them as a JSON list under one
 * prefs key, and hands them to a presenter when their time comes. Scheduling and cancelling only
 * mark the schedule dirty and queue one settle, which saves and re-arms the timer; a Hold
 * postpones this through a bulk run. Until start() has given a presenter, entries can be filed but
 * nothing is shown and no timer runs. After that the timer leads to showDue, which takes out due
 * entries, saves, presents them and arms again.
 */
#include "app/data/local_notifier.h"

#include "app/base/clock.h"
#include "app/base/json.h"
#include "app/base/json_read.h"
#include "app/base/texts.h"
#include "app/store/prefs_store.h"

#include <QDebug>
#include <QMetaObject>

#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// A timer is re-armed at least this often, so that a changed system clock is caught up with.
constexpr qint64 kLongestTimerWaitMs = 3'600'000;
// More entries falling due together than this show as one summary.
constexpr int kShownSeparately = 3;

// The colon stays in the prefix: "subscriber_expiry:u1" gives "subscriber_expiry:". A payload
// without a colon counts whole as its own kind.
QString payloadPrefix(const QString& payload)
{
    const qsizetype colon = payload.indexOf(u':');
    return colon < 0 ? payload : payload.left(colon + 1);
}

} // namespace

// Null when no provider scope is current, so callers have to check the result.
LocalNotifier* currentLocalNotifier()
{
    if (!ProviderScope::hasCurrent())
        return nullptr;
    return &ProviderScope::current().read(localNotifierProvider);
}

int NotificationEntry::id() const
{
    return LocalNotifier::notificationIdFor(block, key);
}

LocalNotifier::LocalNotifier(std::shared_ptr<PrefsStore> prefs, QObject* parent)
    : QObject(parent), m_prefs(std::move(prefs))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &LocalNotifier::showDue);
    load();
}

// A queued settle no longer runs once the object is gone, so unsaved changes are written here.
LocalNotifier::~LocalNotifier()
{
    if (m_dirty)
        save();
}

// A rolling hash over the code points, kept to 31 bits, picks the place within the block: "ab"
// gives 97 * 31 + 98 = 3105, and the id is base + 3105 % size. A key gets the same id in a later
// run of the program, so its notification can still be withdrawn then. Two keys can share an id;
// entries are told apart by key.
int LocalNotifier::notificationIdFor(int base, const QString& key)
{
    quint32 h = 0;
    for (const char32_t c : key.toUcs4())
        h = (h * 31u + quint32(c)) & 0x7fffffffu;
    return base + int(h % quint32(notifyblocks::size));
}

void LocalNotifier::start(Presenter presenter)
{
    // The first presenter stays and a later start is ignored. Loaded entries may have fallen due
    // while the program was closed; showDue brings them up at once.
    if (m_presenter || !presenter)
        return;
    m_presenter = std::move(presenter);
    showDue();
}

bool LocalNotifier::scheduleAt(int block, const QString& key, const QString& title, const QString& body,
    const QDateTime& at, const QString& payload)
{
    // A refused time leaves an entry already filed under this key as it was.
    if (!at.isValid() || at <= appClock().now())
        return false;
    // The insert replaces an entry of the same block and key, so filing again moves a notification
    // instead of doubling it.
    m_blocks[block].insert(key, NotificationEntry{block, key, title, body, at.toUTC(), payload});
    changed();
    return true;
}

void LocalNotifier::cancel(int block, const QString& key)
{
    // `withdrawn` goes out even when nothing is filed: an entry leaves the schedule when it is
    // shown, but its notification may still be on display.
    const int id = notificationIdFor(block, key);
    emit withdrawn(id, id);
    auto found = m_blocks.find(block);
    if (found == m_blocks.end() || !found->remove(key))
        return;
    if (found->isEmpty())
        m_blocks.erase(found);
    changed();
}

QList<PendingRequest> LocalNotifier::pendingRequests() const
{
    QList<PendingRequest> out;
    for (const auto& block : m_blocks)
        for (const NotificationEntry& e : block)
            out.append({e.id(), e.block, e.key});
    return out;
}

void LocalNotifier::cancelRange(int base)
{
    emit withdrawn(base, base + notifyblocks::size - 1);
    bool any = false;
    for (auto block = m_blocks.begin(); block != m_blocks.end();) {
        for (auto e = block->begin(); e != block->end();) {
            // Membership goes by id, not by the block of filing, so the entries removed match the
            // id range just withdrawn.
            const int id = e->id();
            if (id >= base && id < base + notifyblocks::size) {
                e = block->erase(e);
                any = true;
            } else {
                ++e;
            }
        }
        block = block->isEmpty() ? m_blocks.erase(block) : std::next(block);
    }
    if (any)
        changed();
}

QSet<QString> LocalNotifier::pendingKeys(int block) const
{
    QSet<QString> keys;
    const auto found = m_blocks.constFind(block);
    if (found != m_blocks.cend())
        for (auto e = found->cbegin(); e != found->cend(); ++e)
            keys.insert(e.key());
    return keys;
}

std::optional<NotificationEntry> LocalNotifier::entry(int block, const QString& key) const
{
    const auto found = m_blocks.constFind(block);
    if (found == m_blocks.cend() || !found->contains(key))
        return std::nullopt;
    return found->value(key);
}

void LocalNotifier::deliverTap(const QString& payload)
{
    if (!payload.isEmpty())
        emit tapped(payload);
}

void LocalNotifier::load()
{
    if (!m_prefs)
        return;
    const std::optional<QString> text = m_prefs->value(QString(storekeys::localNotifications));
    if (!text)
        return;
    const std::optional<JsonValue> parsed = parseJson(text->toUtf8());
    if (!parsed || !parsed->is_array())
        return;
    for (const JsonValue& item : parsed->as_array()) {
        if (!item.is_object())
            continue;
        const JsonObject& o = item.as_object();
        NotificationEntry e;
        e.block = int(truncatedNumberOr(member(o, "block")));
        e.key = textOf(member(o, "key"));
        e.title = textOf(member(o, "title"));
        e.body = textOf(member(o, "body"));
        e.at = QDateTime::fromMSecsSinceEpoch(truncatedNumberOr(member(o, "at")), Qt::UTC);
        e.payload = textOf(member(o, "payload"));
        // Inserted directly, not through scheduleAt, which would refuse entries whose time has
        // passed; showDue still has to find those. Entries without a positive block are dropped.
        if (e.block > 0)
            m_blocks[e.block].insert(e.key, e);
    }
}

LocalNotifier::Hold::Hold(LocalNotifier* notifier) : m_notifier(notifier)
{
    if (m_notifier)
        ++m_notifier->m_holds;
}

LocalNotifier::Hold::~Hold()
{
    // Holds can overlap; only the last one to go passes on the changes gathered meanwhile.
    if (!m_notifier || --m_notifier->m_holds > 0)
        return;
    if (m_notifier->m_dirty)
        m_notifier->changed();
}

void LocalNotifier::changed()
{
    m_dirty = true;
    if (m_settleQueued || m_holds > 0)
        return;
    // A run files thousands of entries: the store and the timer follow once after it.
    m_settleQueued = true;
    QMetaObject::invokeMethod(this, &LocalNotifier::settle, Qt::QueuedConnection);
}

void LocalNotifier::settle()
{
    // Cleared before the check for holds, or the last Hold's changed() would take a settle for
    // queued and nothing would be saved.
    m_settleQueued = false;
    if (m_holds > 0)
        return; // the last hold to go settles
    if (m_dirty)
        save();
    arm();
}

void LocalNotifier::save()
{
    m_dirty = false;
    if (!m_prefs)
        return;
    JsonArray list;
    for (const auto& block : m_blocks) {
        for (const NotificationEntry& e : block) {
            JsonObject o;
            o["block"] = e.block;
            setText(o, "key", e.key);
            setText(o, "title", e.title);
            setText(o, "body", e.body);
            o["at"] = e.at.toMSecsSinceEpoch();
            setText(o, "payload", e.payload);
            list.emplace_back(std::move(o));
        }
    }
    if (list.empty())
        m_prefs->remove(QString(storekeys::localNotifications));
    else
        m_prefs->set(QString(storekeys::localNotifications), writeJsonText(list));
}

void LocalNotifier::arm()
{
    m_timer.stop();
    if (!m_presenter)
        return;
    std::optional<QDateTime> earliest;
    for (const auto& block : m_blocks)
        for (const NotificationEntry& e : block)
            if (!earliest || e.at < *earliest)
                earliest = e.at;
    if (!earliest)
        return;
    // An entry five hours away gives a wait of one hour, after which showDue finds nothing due and
    // arms again; one already past gives 0.
    const qint64 wait = std::clamp<qint64>(appClock().now().msecsTo(*earliest), 0, kLongestTimerWaitMs);
    setTimerInterval(m_timer, std::chrono::milliseconds(wait));
    m_timer.start();
}

void LocalNotifier::showDue()
{
    if (!m_presenter)
        return;
    const QDateTime now = appClock().now();
    QList<NotificationEntry> due;
    for (auto block = m_blocks.begin(); block != m_blocks.end();) {
        for (auto e = block->begin(); e != block->end();) {
            if (e->at <= now) {
                due.append(*e);
                e = block->erase(e);
            } else {
                ++e;
            }
        }
        block = block->isEmpty() ? m_blocks.erase(block) : std::next(block);
    }
    if (!due.isEmpty()) {
        // Gone from the schedule before it is shown: a crash now never shows it twice.
        save();
        // Earliest first; the id settles ties.
        std::sort(due.begin(), due.end(), [](const NotificationEntry& a, const NotificationEntry& b) {
            return a.at != b.at ? a.at < b.at : a.id() < b.id();
        });
        present(due);
    }
    arm();
}

void LocalNotifier::present(const QList<NotificationEntry>& due)
{
    if (due.size() <= kShownSeparately) {
        for (const NotificationEntry& e : due)
            m_presenter({e.id(), e.title, e.body, e.payload});
        return;
    }
    // Taps of the summary lead where its entries' payloads lead when they share their kind.
    QString payload = payloadPrefix(due.first().payload);
    // Entries of mixed kinds leave the summary without a payload; the loop only ever clears it, so
    // a later entry cannot fill it again.
    for (const NotificationEntry& e : due)
        if (payloadPrefix(e.payload) != payload)
            payload.clear();
    QString body = appText(m_language, "notif_summary_body");
    body.replace(u"%s"_s, QString::number(due.size()));
    // The summary belongs to no single entry, so it goes out under the block number of the
    // earliest one.
    m_presenter({due.first().block, appText(m_language, "notif_summary_title"), body, payload});
}

} // namespace orvex
