/*
 * Keeps an on/off preference for each panel system's expiry reminders and acts on it when it is
 * switched. The base class does the shared work of reading, storing, announcing and withdrawing;
 * the two subclasses supply the preference key, the notification block and the planner to call.
 * Planners are looked up at the moment of planning.
 */
#include "app/data/panel_expiry_reminders.h"

#include "app/base/service_registry.h"
#include "app/data/local_notifier.h"
#include "app/store/prefs_store.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace orvex {

PanelExpiryRemindersNotifier::PanelExpiryRemindersNotifier(
    std::shared_ptr<PrefsStore> prefs, QString key, int block, NotifierSource notifier, QObject* parent)
    : QObject(parent), m_prefs(std::move(prefs)), m_key(std::move(key)), m_block(block), m_notifier(std::move(notifier))
{
    // Only the stored text "true" counts as on; a missing value, any other text or no store at all
    // means off.
    const std::optional<QString> stored = m_prefs ? m_prefs->value(m_key) : std::nullopt;
    m_on = stored && *stored == u"true";
}

QCoro::Task<> PanelExpiryRemindersNotifier::setEnabled(bool on, QString language)
{
    // No permission to ask for on the desktop.
    if (m_on != on) {
        // Set before the signal, so a listener that calls state() reads the new value.
        m_on = on;
        emit changed();
    }
    // Written even when the state did not change, and before planning starts, so the choice does
    // not depend on how the planning ends.
    if (m_prefs)
        m_prefs->set(m_key, on ? u"true"_s : u"false"_s);
    if (!on) {
        // Only this system's block: the other panel's and the own system's reminders stay.
        if (LocalNotifier* notifier = m_notifier ? m_notifier() : nullptr)
            notifier->cancelRange(m_block);
        co_return;
    }
    auto planning = plan(std::move(language));
    co_await planning;
}

// This block runs from 3,000,000 to 3,099,999 and the SAS4 one starts at 3,100,000, so switching
// one off cannot reach the other's entries.
EarthlinkExpiryRemindersNotifier::EarthlinkExpiryRemindersNotifier(
    std::shared_ptr<PrefsStore> prefs, NotifierSource notifier, QObject* parent)
    : PanelExpiryRemindersNotifier(std::move(prefs), QString(storekeys::earthlinkExpiryReminders),
        notifyblocks::earthlinkExpiry, std::move(notifier), parent)
{ }

QCoro::Task<> EarthlinkExpiryRemindersNotifier::plan(QString language)
{
    // The shared pointer lives in the coroutine and keeps the planner alive through the wait.
    // Without a planner nothing is filed, though the preference stays on.
    if (const std::shared_ptr<EarthlinkExpiryPlanner> planner = findService<EarthlinkExpiryPlanner>()) {
        auto planning = planner->plan(std::move(language), true);
        co_await planning;
    }
}

Sas4ExpiryRemindersNotifier::Sas4ExpiryRemindersNotifier(
    std::shared_ptr<PrefsStore> prefs, NotifierSource notifier, QObject* parent)
    : PanelExpiryRemindersNotifier(std::move(prefs), QString(storekeys::sas4ExpiryReminders), notifyblocks::sas4Expiry,
        std::move(notifier), parent)
{ }

QCoro::Task<> Sas4ExpiryRemindersNotifier::plan(QString language)
{
    if (const std::shared_ptr<Sas4ExpiryPlanner> planner = findService<Sas4ExpiryPlanner>()) {
        // Passes true for `force`, so switching off and on again soon after still refills the
        // block that was just emptied.
        auto planning = planner->plan(std::move(language), true);
        co_await planning;
    }
}

// Both switches are children of this object, which deletes them, and each gets its own copy of the
// store pointer and the schedule source.
PanelExpiryReminders::PanelExpiryReminders(
    std::shared_ptr<PrefsStore> prefs, PanelExpiryRemindersNotifier::NotifierSource notifier)
    : m_earthlink(new EarthlinkExpiryRemindersNotifier(prefs, notifier, this)),
      m_sas4(new Sas4ExpiryRemindersNotifier(prefs, notifier, this))
{ }

} // namespace orvex
