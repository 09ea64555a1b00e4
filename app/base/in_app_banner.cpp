/*
 * Keeps at most one current banner. show() drops the old one, builds the next, wires its signals
 * and starts a single-shot timer. A close or the timeout goes through dismiss(), which removes the
 * entry and then runs the stored callback; a tap clears that callback and runs its own action
 * instead.
 */
#include "app/base/in_app_banner.h"

#include "app/base/clock.h"

using namespace std::chrono_literals;

namespace orvex {

InAppBanner& InAppBanner::instance()
{
    static InAppBanner* banner = new InAppBanner; // lives for the whole run
    return *banner;
}

void InAppBanner::show(
    const QString& key, const EntryBuilder& build, std::function<void()> onTap, std::function<void()> onDismissed)
{
    // m_entry turns null by itself when the banner object is destroyed, so a key left in m_key
    // does not block showing it again.
    if (m_entry && m_key == key)
        return;
    dismiss();
    InAppBannerEntry* entry = build ? build() : nullptr;
    if (!entry) {
        if (onDismissed)
            onDismissed();
        return;
    }
    emit shown();
    m_entry = entry;
    m_key = key;
    m_onDismissed = std::move(onDismissed);

    connect(entry, &InAppBannerEntry::tapped, this, [this, entry, onTap = std::move(onTap)] {
        // A tap runs the banner's own action, never the dismiss callback.
        if (m_entry == entry)
            m_onDismissed = nullptr;
        removeEntry(entry);
        if (onTap)
            onTap();
    });
    connect(entry, &InAppBannerEntry::closed, this, [this, entry] {
        if (m_entry == entry)
            dismiss();
        else
            removeEntry(entry);
    });

    m_hideTimer = new QTimer(this);
    m_hideTimer->setSingleShot(true);
    setTimerInterval(*m_hideTimer, 5900ms);
    appClock().noteWait(5900ms);
    connect(m_hideTimer, &QTimer::timeout, this, [this, entry] { onHideTimer(entry); });
    m_hideTimer->start();
}

void InAppBanner::onHideTimer(InAppBannerEntry* entry)
{
    // A timeout that belongs to a replaced banner must not dismiss its successor.
    if (m_entry != entry)
        return;
    dismiss();
}

void InAppBanner::dismiss()
{
    // Taken first, so that the callback can run only once.
    auto callback = std::exchange(m_onDismissed, nullptr);
    if (m_entry)
        removeEntry(m_entry);
    if (callback)
        callback();
}

void InAppBanner::removeEntry(InAppBannerEntry* entry)
{
    if (m_hideTimer) {
        m_hideTimer->stop();
        // This may run inside the timer's own timeout signal, so the timer cannot be deleted on
        // the spot.
        m_hideTimer->deleteLater();
        m_hideTimer = nullptr;
    }
    if (entry && entry == m_entry) {
        m_entry = nullptr;
        m_key.reset();
    }
    if (entry && entry->isInserted())
        entry->remove();
}

} // namespace orvex
