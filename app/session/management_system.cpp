/*
 * Keeps the signed-in user's choice of management system and the status record of their account's
 * systems, both stored per user id in LocalStore. A new id enters through followUserId, which
 * starts loadForUser; that clears the old user's state, reads the stored values and publishes them
 * through the setters. Those setters emit `changed` with the old and new value, and stay silent
 * when nothing differs. The account record is shown from its cache first and then replaced by a
 * fetched one.
 */
#include "app/session/management_system.h"

#include "app/session/local_store.h"

namespace orvex {

void DefaultSystemNotifier::set(std::optional<ManagementSystem> value)
{
    if (value == m_state)
        return;
    const auto previous = m_state;
    m_state = value;
    emit changed(previous, m_state);
}

void SystemChoiceLoadedNotifier::set(bool loaded)
{
    if (loaded == m_state)
        return;
    m_state = loaded;
    // Past the equality check the old value can only be the opposite of the new one.
    emit changed(!loaded, loaded);
}

ManagementSystemNotifier::ManagementSystemNotifier(std::shared_ptr<LocalStore> store,
    DefaultSystemNotifier& defaultSystem, SystemChoiceLoadedNotifier& choiceLoaded, QObject* parent)
    : QObject(parent), m_store(std::move(store)), m_default(defaultSystem), m_loaded(choiceLoaded)
{ }

ManagementSystemNotifier::~ManagementSystemNotifier()
{
    *m_alive = false;
}

void ManagementSystemNotifier::followUserId(const QString& id)
{
    // The optional tells "nothing followed yet" from an empty id, so a start with nobody signed in
    // still loads once and marks the choice as loaded.
    if (m_seenUserId && *m_seenUserId == id)
        return;
    m_seenUserId = id;
    loadForUser(id);
}

QCoro::Task<> ManagementSystemNotifier::loadForUser(QString id)
{
    const bool first = m_firstLoad;
    m_firstLoad = false;
    m_userId = id;
    if (!first) {
        // Hide the previous user's shells until this user's choice is read.
        setState(std::nullopt);
        m_loaded.set(false);
    }

    const std::shared_ptr<LocalStore> store = m_store;
    if (first) {
        for (const char* key : kLegacySystemKeys) {
            const QString legacy = QString::fromLatin1(key);
            if (store->text(legacy))
                store->remove(legacy);
        }
    }

    // A newer load has taken over when the id moved on meanwhile.
    if (m_userId != id)
        co_return;
    std::optional<ManagementSystem> defaultSystem;
    std::optional<ManagementSystem> last;
    if (!id.isEmpty()) {
        defaultSystem = managementSystemByName(store->text(defaultSystemKeyFor(id)));
        last = managementSystemByName(store->text(lastSystemKeyFor(id)));
    }
    // With an empty id both values are still null here, so signing out clears the default as well.
    m_default.set(defaultSystem);
    // The stored default wins over the last choice.
    setState(defaultSystem ? defaultSystem : last);
    // Set last, so a listener that waits for it finds the default and the current system already
    // in place.
    m_loaded.set(true);
}

// Leaves the default alone: with a default of A, choosing B shows B now, but the next load for
// this user starts at A again.
QCoro::Task<> ManagementSystemNotifier::choose(ManagementSystem system)
{
    setState(system);
    if (!m_userId.isEmpty())
        m_store->setText(lastSystemKeyFor(m_userId), enumName(system));
    co_return;
}

// The system on screen does not change. Null removes the key, so the next load falls back to the
// last choice.
QCoro::Task<> ManagementSystemNotifier::setDefault(std::optional<ManagementSystem> value)
{
    m_default.set(value);
    if (!m_userId.isEmpty()) {
        const QString key = defaultSystemKeyFor(m_userId);
        if (value)
            m_store->setText(key, enumName(*value));
        else
            m_store->remove(key);
    }
    co_return;
}

// The stored choices and m_seenUserId stay, so following the same id again does not bring the
// state back.
void ManagementSystemNotifier::resetToNull()
{
    setState(std::nullopt);
}

void ManagementSystemNotifier::setState(std::optional<ManagementSystem> next)
{
    if (next == m_state)
        return;
    const auto previous = m_state;
    m_state = next;
    emit changed(previous, m_state);
}

AccountSystemsNotifier::AccountSystemsNotifier(
    std::shared_ptr<LocalStore> store, AccountSystemsFetch fetch, QObject* parent)
    : QObject(parent), m_store(std::move(store)), m_fetch(std::move(fetch))
{ }

AccountSystemsNotifier::~AccountSystemsNotifier()
{
    *m_alive = false;
}

void AccountSystemsNotifier::followUserId(const QString& id)
{
    if (m_seenUserId && *m_seenUserId == id)
        return;
    m_seenUserId = id;
    loadForUser(id);
}

QCoro::Task<> AccountSystemsNotifier::loadForUser(QString id)
{
    m_userId = id;
    setState(std::nullopt);
    if (id.isEmpty())
        co_return;

    const std::shared_ptr<bool> alive = m_alive;
    const std::optional<QString> cached = m_store->text(accountSystemsKeyFor(id));
    if (cached && m_userId == id) {
        // A damaged cache is skipped; the fetch below still runs.
        const auto json = parseJson(cached->toUtf8());
        if (json && json->is_object())
            setState(AccountSystemsStatus::fromJson(json->get_object()));
    }
    auto refreshing = refresh();
    co_await refreshing;
    Q_UNUSED(alive);
}

QCoro::Task<> AccountSystemsNotifier::refresh()
{
    if (m_userId.isEmpty() || !m_fetch)
        co_return;
    const QString startedFor = m_userId;
    // A copy of the flag outlives this object, which may be destroyed during the fetch; it has to
    // be tested before any member is read.
    const std::shared_ptr<bool> alive = m_alive;
    auto fetching = m_fetch();
    const std::optional<AccountSystemsStatus> fetched = co_await fetching;
    // A reply for a user who is no longer signed in is dropped.
    if (!*alive || !fetched || m_userId != startedFor)
        co_return;
    auto saving = save(*fetched);
    co_await saving;
}

QCoro::Task<> AccountSystemsNotifier::save(AccountSystemsStatus record)
{
    // When the reply equals the cached record no signal goes out, though the text is still
    // written.
    setState(record);
    if (!m_userId.isEmpty())
        m_store->setText(accountSystemsKeyFor(m_userId), writeJsonText(record.toJson()));
    co_return;
}

void AccountSystemsNotifier::setState(std::optional<AccountSystemsStatus> next)
{
    if (next == m_state)
        return;
    const auto previous = m_state;
    m_state = std::move(next);
    emit changed(previous, m_state);
}

} // namespace orvex
