#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

namespace orvex {

// One banner put into the window's overlay by the widget side. The host only needs to know
// whether it is still inserted and to remove it; the widget reports a tap or a close (swipe or
// close button) through its signals.
class InAppBannerEntry : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isInserted() const = 0;
    virtual void remove() = 0;

signals:
    void tapped();
    void closed();
};

// The single host of the one top banner of the application. It holds the banner on screen, its
// key, its dismiss callback and its 5.9 s auto-hide timer; the widget itself is built by the
// caller's builder, so this logic never touches widgets.
class InAppBanner final : public QObject
{
    Q_OBJECT
public:
    static InAppBanner& instance();

    // Builds and inserts the banner's widget into the overlay; nullptr when no overlay is available.
    using EntryBuilder = std::function<InAppBannerEntry*()>;

    // Shows one banner keyed by `key`. The same key as the banner on screen does nothing; without an
    // overlay `onDismissed` runs at once. Otherwise the current banner is dismissed first.
    void show(
        const QString& key, const EntryBuilder& build, std::function<void()> onTap, std::function<void()> onDismissed);
    // Removes the banner on screen and runs its dismiss callback once.
    void dismiss();
    void removeEntry(InAppBannerEntry* entry);

    InAppBannerEntry* entry() const { return m_entry; }
    std::optional<QString> key() const { return m_key; }
    bool hideTimerActive() const { return m_hideTimer != nullptr; }

signals:
    // A new banner was inserted: the shell plays a light haptic feedback.
    void shown();

private:
    InAppBanner() = default;
    void onHideTimer(InAppBannerEntry* entry);

    QPointer<InAppBannerEntry> m_entry;
    std::optional<QString> m_key;
    std::function<void()> m_onDismissed;
    QTimer* m_hideTimer = nullptr;
};

} // namespace orvex
