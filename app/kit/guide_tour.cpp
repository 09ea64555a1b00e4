/*
 * Keeps one table for the whole run from guide keys to the anchors registered under them, and
 * answers which control on a page a tour can point at now. An enabled anchor enters the table when
 * it is built or reconfigured and leaves it when it is destroyed. Lookups go through
 * findGuideAnchor, which combines that table with the page and visibility checks. The table has no
 * lock, so it is for the GUI thread.
 */
#include "app/kit/guide_tour.h"

#include "app/kit/animation_switch.h"
#include "app/kit/app_navigator.h"
#include "app/kit/modal_route.h"
#include "app/kit/overlay_host.h"

#include <QHash>

namespace orvex {

namespace {

QHash<QString, QList<GuideAnchor*>>& registry()
{
    static QHash<QString, QList<GuideAnchor*>> anchors; // lives for the whole run
    return anchors;
}

void registerAnchor(const QString& key, GuideAnchor* anchor)
{
    registry()[key].append(anchor);
}

void unregisterAnchor(const QString& key, GuideAnchor* anchor)
{
    auto it = registry().find(key);
    if (it == registry().end())
        return;
    it->removeAll(anchor);
    // An emptied key is dropped, so guideAnchorKeys lists only keys that still have an anchor.
    if (it->isEmpty())
        registry().erase(it);
}

bool hasOpenModal(const QWidget* widget)
{
    OverlayHost* host = OverlayHost::of(widget);
    if (!host)
        return false;
    for (OverlayEntry* entry : host->entries(OverlayLayer::modal)) {
        // A sheet or dialog already on its way out no longer counts as covering the window.
        if (auto* route = qobject_cast<ModalRoute*>(entry); route && !route->isClosing())
            return true;
    }
    return false;
}

} // namespace

GuideAnchor::GuideAnchor(const QString& guideKey, QWidget* target, bool enabled)
    : QObject(target), m_key(guideKey), m_enabled(enabled), m_target(target)
{
    if (m_enabled)
        registerAnchor(m_key, this);
}

GuideAnchor::~GuideAnchor()
{
    if (m_enabled)
        unregisterAnchor(m_key, this);
}

void GuideAnchor::reconfigure(const QString& guideKey, bool enabled)
{
    // This must run before m_key changes: the entry is found through the old key.
    if (m_enabled)
        unregisterAnchor(m_key, this);
    m_key = guideKey;
    m_enabled = enabled;
    if (m_enabled)
        registerAnchor(m_key, this);
}

GuideAnchor* GuideAnchor::of(const QWidget* target)
{
    return target ? target->findChild<GuideAnchor*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QList<GuideAnchor*> guideAnchorsFor(const QString& key)
{
    return registry().value(key);
}

QStringList guideAnchorKeys()
{
    return registry().keys();
}

QWidget* guideRouteOf(const QWidget* widget)
{
    if (!widget)
        return nullptr;
    if (AppNavigator* nav = AppNavigator::of(widget))
        return nav->pageOf(widget);
    return widget->window();
}

bool isGuideRouteCurrent(const QWidget* route)
{
    if (!route)
        return false;
    // The comparison makes sure that `route` is itself a page of the navigator and not a widget
    // inside one.
    if (AppNavigator* nav = AppNavigator::of(route->parentWidget()); nav && nav->pageOf(route) == route)
        return nav->isCurrent(route);
    return route->isWindow() && !hasOpenModal(route);
}

QWidget* findGuideAnchor(const QString& key, const QWidget* route)
{
    const QList<GuideAnchor*> anchors = registry().value(key);
    for (auto it = anchors.crbegin(); it != anchors.crend(); ++it) {
        QWidget* target = (*it)->target();
        if (!target || target->width() <= 0 || target->height() <= 0)
            continue;
        // Hidden, covered or off-screen parts of the tree have their animations off.
        if (!animationsEnabledFor(target))
            continue;
        // A null `route` accepts a target on whatever page it is.
        if (!route || guideRouteOf(target) != route)
            continue;
        return target;
    }
    return nullptr;
}

} // namespace orvex
