#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace orvex {

// The per-subtree animation switch. A navigator turns it off for pages that are covered and a shell
// for tab pages out of view; animations and pollers inside such a subtree pause until it is back on.
void setSubtreeAnimationsEnabled(QWidget* root, bool enabled);

// True while `widget` is visible and no ancestor (itself included) has its switch turned off.
bool animationsEnabledFor(const QWidget* widget);

// Marks a subtree as lying under a sheet or dialog (the overlay host does it). Its decorative
// loops pause meanwhile; the switch above, which tours and pollers read as "on top and shown",
// stays as it is.
void setSubtreeCovered(QWidget* root, bool covered);
bool coveredByModal(const QWidget* widget);

// Emits when any subtree switch flips; AnimationActivity listens to it.
class AnimationSwitchNotifier final : public QObject
{
    Q_OBJECT
public:
    static AnimationSwitchNotifier& instance();

signals:
    void switched(QWidget* root);

private:
    AnimationSwitchNotifier() = default;
};

// Follows whether animations may run for one widget (its visibility and the switches above it) and
// reports each change, so that a ticker client or a poller can stop and restart. A decoration
// also pauses while a sheet or dialog covers it; a page-level follower (a tour's launcher) does not.
class AnimationActivity final : public QObject
{
    Q_OBJECT
public:
    enum class Follows { decoration, page };
    explicit AnimationActivity(QWidget* owner, Follows follows = Follows::decoration);

    bool isActive() const { return m_active; }
    // Re-reads the state now; emits activeChanged when it differs.
    void reevaluate();

signals:
    void activeChanged(bool active);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool activeNow() const;

    QPointer<QWidget> m_owner;
    Follows m_follows;
    bool m_active = false;
};

} // namespace orvex
