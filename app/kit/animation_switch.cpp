/*
 * Decides whether a widget may animate, from flags kept as dynamic properties on it and its
 * ancestors. A setter that really changes a flag emits one shared signal naming the root. Each
 * AnimationActivity under that root then works out its state again, as it does when its owner is
 * shown or hidden, and emits only on a change.
 */
#include "app/kit/animation_switch.h"

#include <QEvent>

namespace orvex {

namespace {
constexpr char kSwitchProperty[] = "orvexAnimationsOff";
constexpr char kCoveredProperty[] = "orvexCoveredByModal";
} // namespace

AnimationSwitchNotifier& AnimationSwitchNotifier::instance()
{
    static AnimationSwitchNotifier* notifier = new AnimationSwitchNotifier; // lives for the whole run
    return *notifier;
}

void setSubtreeAnimationsEnabled(QWidget* root, bool enabled)
{
    if (!root)
        return;
    const bool wasOff = root->property(kSwitchProperty).toBool();
    // The property holds "off", so a root never switched reads false and counts as enabled;
    // enabling it again emits nothing.
    if (wasOff == !enabled)
        return;
    root->setProperty(kSwitchProperty, !enabled);
    emit AnimationSwitchNotifier::instance().switched(root);
}

bool animationsEnabledFor(const QWidget* widget)
{
    if (!widget || !widget->isVisible())
        return false;
    // One switched-off ancestor is enough: enabling a child inside it does not make the child
    // animate.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->property(kSwitchProperty).toBool())
            return false;
    }
    return true;
}

void setSubtreeCovered(QWidget* root, bool covered)
{
    if (!root || root->property(kCoveredProperty).toBool() == covered)
        return;
    root->setProperty(kCoveredProperty, covered);
    emit AnimationSwitchNotifier::instance().switched(root);
}

bool coveredByModal(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->property(kCoveredProperty).toBool())
            return true;
    }
    return false;
}

AnimationActivity::AnimationActivity(QWidget* owner, Follows follows)
    : QObject(owner), m_owner(owner), m_follows(follows)
{
    owner->installEventFilter(this);
    // With `this` as context, the connection ends when the activity is destroyed.
    connect(&AnimationSwitchNotifier::instance(), &AnimationSwitchNotifier::switched, this, [this](QWidget* root) {
        if (m_owner && root && (root == m_owner || root->isAncestorOf(m_owner)))
            reevaluate();
    });
    m_active = activeNow();
}

bool AnimationActivity::activeNow() const
{
    // A page follower keeps running under a modal cover; the others stop.
    return animationsEnabledFor(m_owner) && (m_follows == Follows::page || !coveredByModal(m_owner));
}

void AnimationActivity::reevaluate()
{
    const bool active = activeNow();
    if (active == m_active)
        return;
    m_active = active;
    emit activeChanged(active);
}

bool AnimationActivity::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_owner && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        reevaluate();
    // False lets the owner still handle the event.
    return false;
}

} // namespace orvex
