/*
 * Keeps overlay widgets stacked over a root widget's content and routes the back action to them.
 * Inserted entries sit in one list ordered from bottom to top, and stacking, the entry lists and
 * back handling all follow that order. An event filter on the root re-places the entries when it
 * resizes and raises them when content is added. As entries come and go, the content below is told
 * whether it is covered. A static list of hosts in order of installation gives the application's
 * current one.
 */
#include "app/kit/overlay_host.h"

#include "app/kit/animation_switch.h"

#include <QChildEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace orvex {

namespace {
// Guarded pointers, because a host dies with its root and does not take itself off the list;
// current() drops the dead ones.
QList<QPointer<OverlayHost>>& hosts()
{
    static QList<QPointer<OverlayHost>> list;
    return list;
}
} // namespace

bool isBackAction(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<const QKeyEvent*>(event);
        // Escape counts only without modifiers, so Shift+Escape and the like stay free for other
        // uses.
        return (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) || key->key() == Qt::Key_Back
            || key->matches(QKeySequence::Back);
    }
    case QEvent::MouseButtonPress:
        return static_cast<const QMouseEvent*>(event)->button() == Qt::BackButton;
    default:
        return false;
    }
}

// Does nothing for an entry without a parent, which has no rectangle to be placed in.
void OverlayEntry::relayout()
{
    if (auto* p = parentWidget())
        setGeometry(placementIn(p->rect()));
}

OverlayHost::OverlayHost(QWidget* root) : QObject(root), m_root(root)
{
    root->installEventFilter(this);
}

OverlayHost* OverlayHost::install(QWidget* root)
{
    if (!root)
        return nullptr;
    // A second call for the same root returns its host and does not move it to the end of the
    // list, so current() is unaffected.
    if (auto* existing = root->findChild<OverlayHost*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    auto* host = new OverlayHost(root);
    hosts().append(host);
    return host;
}

OverlayHost* OverlayHost::current()
{
    auto& list = hosts();
    list.removeAll(nullptr);
    return list.isEmpty() ? nullptr : list.last().data();
}

// Walks up from the widget itself, so the nearest ancestor with a host wins when hosts are nested.
// A null widget goes straight to the current host.
OverlayHost* OverlayHost::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* host = w->findChild<OverlayHost*>(QString(), Qt::FindDirectChildrenOnly))
            return host;
    }
    return current();
}

void OverlayHost::insert(OverlayEntry* entry, OverlayLayer layer)
{
    if (!entry || contains(entry))
        return;
    // Searches from the top past higher layers only. With a banner, a modal and a toast in the
    // list, a new modal gets index 2: over the old modal, under the toast.
    int at = int(m_items.size());
    while (at > 0 && int(m_items[at - 1].layer) > int(layer))
        --at;
    m_items.insert(at, Item{entry, layer});
    // Reparenting hides the widget and puts it above its siblings, so the geometry, the stacking
    // and show() have to follow.
    entry->setParent(m_root);
    entry->setGeometry(entry->placementIn(m_root->rect()));
    restack();
    entry->show();
    // An entry that goes without being removed (deleted with its sheet) uncovers the content too.
    connect(entry, &QObject::destroyed, this, [this] { followCover(); });
    followCover();
    emit entriesChanged();
}

void OverlayHost::followCover()
{
    const bool covered = std::any_of(
        m_items.cbegin(), m_items.cend(), [](const Item& i) { return i.entry && i.entry->coversContent(); });
    // Only a change is passed on: a second sheet over the first alters nothing, and the content is
    // uncovered when the last covering entry goes. coversContent() is asked just when an entry
    // comes or goes, so its answer should not change in between.
    if (covered == m_covered)
        return;
    m_covered = covered;
    // The content under a sheet or dialog is behind a scrim: its loops would repaint the scrim and
    // whatever stands over them on every frame.
    for (QObject* child : m_root->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && !qobject_cast<OverlayEntry*>(widget))
            setSubtreeCovered(widget, covered);
    }
}

void OverlayHost::remove(OverlayEntry* entry)
{
    const auto before = m_items.size();
    // Also drops items whose entry was deleted elsewhere and left a null pointer.
    m_items.removeIf([entry](const Item& i) { return i.entry == entry || !i.entry; });
    if (m_items.size() == before || !entry)
        return;
    // The entry vanishes at once but is deleted from the event loop, so it can have itself removed
    // from inside one of its own handlers.
    entry->hide();
    entry->deleteLater();
    followCover();
    emit entriesChanged();
}

bool OverlayHost::contains(const OverlayEntry* entry) const
{
    return entry && std::any_of(m_items.cbegin(), m_items.cend(), [entry](const Item& i) { return i.entry == entry; });
}

QList<OverlayEntry*> OverlayHost::entries(OverlayLayer layer) const
{
    QList<OverlayEntry*> out;
    for (const Item& i : m_items) {
        if (i.entry && i.layer == layer)
            out.append(i.entry);
    }
    return out;
}

QList<OverlayEntry*> OverlayHost::entries() const
{
    QList<OverlayEntry*> out;
    for (const Item& i : m_items) {
        if (i.entry)
            out.append(i.entry);
    }
    return out;
}

bool OverlayHost::handleBack()
{
    // Works on a copy, since an entry that takes the action may remove itself and change m_items
    // during the loop.
    const QList<OverlayEntry*> all = entries();
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        if ((*it)->isVisible() && (*it)->handleBack())
            return true;
    }
    return false;
}

// Raising from the bottom of the list up leaves the last item on top.
void OverlayHost::restack()
{
    for (const Item& i : m_items) {
        if (i.entry)
            i.entry->raise();
    }
}

bool OverlayHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_root)
        return false;
    switch (event->type()) {
    case QEvent::Resize:
        for (const Item& i : m_items) {
            if (i.entry)
                i.entry->setGeometry(i.entry->placementIn(m_root->rect()));
        }
        break;
    case QEvent::ChildAdded:
        // New content added to the root later must stay under the overlay.
        if (!m_items.isEmpty()) {
            auto* child = static_cast<QChildEvent*>(event)->child();
            // An entry under insertion is skipped, as insert() restacks once it is parented.
            if (!qobject_cast<OverlayEntry*>(child))
                restack();
        }
        break;
    default:
        break;
    }
    // The root still gets its events; the filter only watches them.
    return false;
}

} // namespace orvex
