/*
 * Puts one system's tabs on screen: an app bar, an optional banner and a stack of pages in a
 * column, with the tab bar floating over the bottom. The host's callbacks and the area registry
 * supply the data, and follow() turns them into widgets; watchers and theme changes lead back to
 * it. It builds the shown tab's page, replaces the app bar if its key changed, moves the stack and
 * refills the tab bar. The first paint queues the warm-ups of tabs not yet built. Once m_stopped
 * is set, callbacks, timers and follow() itself do nothing.
 */
#include "app/kit/system_shell_frame.h"

#include "app/base/texts.h"
#include "app/kit/app_theme.h"
#include "app/kit/idle_warm_up.h"
#include "app/kit/page_table.h"
#include "app/kit/placeholder_page.h"
#include "app/kit/shell_page_stack.h"
#include "app/kit/shell_pieces.h"

#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace orvex {

SystemShellFrame::SystemShellFrame(ProviderScope& scope, Host host, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_host(std::move(host)), m_warmUp(new IdleWarmUp(this))
{
    // It fills all of itself: the navigator and the window under it are not painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_pages = new ShellPageStack(this);
    m_column->addWidget(m_pages, 1);
    // Kept out of the column, so it takes no room from the pages; placeNav() positions it by hand.
    m_nav = new ShellBottomNav(
        [self = QPointer<SystemShellFrame>(this)](const QString& route) {
            if (self && !self->m_stopped && self->m_host.selectRoute)
                self->m_host.selectRoute(route);
        },
        this);
    m_nav->raise();
    // The watchers keep this callback, so it holds a QPointer and does nothing once the frame is
    // gone.
    const auto refresh = [self = QPointer<SystemShellFrame>(this)] {
        if (self)
            self->follow();
    };
    const AreaRegistry& areas = m_scope.read(areaRegistryProvider);
    for (const TabEntry& tab : areas.tabsOf(m_host.system))
        if (tab.appBar && tab.appBar->watch)
            tab.appBar->watch(this, m_scope, refresh);
    for (const AreaRegistry::TabWatch& watch : areas.tabWatchesOf(m_host.system))
        watch(this, m_scope, refresh);
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] {
        // A built key always contains separators, so an empty one never matches and follow() must
        // rebuild the bar.
        m_appBarKey.clear();
        follow();
    });
}

// The tab pages go after this body and may still tell the bars' notifiers that they went.
SystemShellFrame::~SystemShellFrame()
{
    m_stopped = true;
}

void SystemShellFrame::setBanner(QWidget* banner)
{
    banner->setParent(this);
    // Inserting at the pages' index puts the banner right above them; rebuildAppBar() inserts at
    // 0, so the app bar stays above both.
    m_column->insertWidget(m_column->indexOf(m_pages), banner);
}

void SystemShellFrame::setPagesBottomRoom(int room)
{
    // A negative room counts as 0. The tab bar does not move, since placeNav() works from the
    // frame's full height.
    m_column->setContentsMargins(0, 0, 0, std::max(0, room));
}

// Gives a route its index in an append-only list: the first route asked for gets 0, the next 1,
// and asking again returns the same number. Removing or reordering routes would point the stack's
// keys at other pages.
int SystemShellFrame::pageKey(const QString& route)
{
    if (!m_pageKeys.contains(route))
        m_pageKeys.append(route);
    return int(m_pageKeys.indexOf(route));
}

std::optional<TabEntry> SystemShellFrame::entryOf(const QString& route) const
{
    for (const TabEntry& entry : m_scope.read(areaRegistryProvider).tabsOf(m_host.system))
        if (entry.route == route)
            return entry;
    return std::nullopt;
}

QWidget* SystemShellFrame::buildTabPage(const QString& route)
{
    // The map holds QPointers, so a page deleted elsewhere reads as null and is built again under
    // its old key.
    if (QWidget* page = m_built.value(route))
        return page;
    const std::optional<TabEntry> entry = entryOf(route);
    QWidget* page = m_scope.read(pageTableProvider).build(route, m_scope);
    // A route the page table cannot build still gets a page; without a registry entry the
    // placeholder shows the route itself as both texts.
    if (!page) {
        page = entry ? new PlaceholderPage(entry->placeholderArabic, entry->placeholderEnglish)
                     : new PlaceholderPage(route, route);
    }
    page->setProperty("orvexRoute", route);
    m_built.insert(route, page);
    m_pages->addPage(pageKey(route), entry ? entry->position : 0, page);
    return page;
}

void SystemShellFrame::follow()
{
    if (m_stopped || !m_host.shownRoute)
        return;
    const QString language = m_host.language ? m_host.language() : u"ar"_s;
    const QString route = m_host.shownRoute();
    // Stored before the bar changes, because rebuildAppBar() looks up its entry by m_shownRoute,
    // possibly a frame later.
    m_shownRoute = route;

    // The stack needs the page before setCurrent() is given its key.
    buildTabPage(route);

    const std::optional<TabEntry> entry = entryOf(route);
    const QString barKey = entry && entry->appBar && entry->appBar->key ? entry->appBar->key(m_scope) : QString();
    const bool light = m_host.lightTheme && m_host.lightTheme();
    const bool dot = m_host.menuDot && m_host.menuDot();
    // Holds what decides the bar's look, so a call that changes only badges leaves the bar alone.
    // Route "home" in the light theme, in Arabic, with no bar key and no dot gives "home|1|ar||0".
    const QString key = u"%1|%2|%3|%4|%5"_s.arg(route).arg(light).arg(language, barKey).arg(dot);
    if (key != m_appBarKey) {
        m_appBarKey = key;
        // A newer change replaces one still waiting; both would build from the current state
        // anyway.
        disconnect(std::exchange(m_barAfterFirstFrame, {}));
        // Only a visible frame at rest may postpone its bar. The stack is moved early here to
        // learn whether a slide starts; if none does, or one was already running, the bar is
        // rebuilt at once.
        const bool fromRest = isVisible() && !m_pages->isSliding();
        if (fromRest)
            m_pages->setCurrent(pageKey(route));
        if (fromRest && m_pages->isSliding()) {
            // The old bar and the pages' room stay for the slide's first frame, and the bar changes at its
            // second: a bar that goes or comes resizes the see-through page stack, and that repaints the
            // whole page being left, which the first frame otherwise keeps as it was drawn.
            auto frames = std::make_shared<int>(0);
            m_barAfterFirstFrame = connect(m_pages, &ShellPageStack::positionChanged, this, [this, frames] {
                if (++*frames >= 2)
                    applyPendingBar();
            });
            // A slide that stops ticking (the frame hidden) still ends with the right bar; a later
            // change waits for its own slide.
            QTimer::singleShot(ShellPageStack::kSlideDuration, this, [this, pending = ++m_barChanges] {
                // If a second postponed change came meanwhile, the counter is 2 while the first
                // timer holds 1, so only the second timer acts. After an immediate rebuild the
                // numbers may still match, but then no connection is left and applyPendingBar()
                // returns.
                if (pending == m_barChanges)
                    applyPendingBar();
            });
        } else {
            rebuildAppBar();
            // The pages take the room the new bar leaves them before a slide's first frame is laid out.
            if (isVisible())
                m_column->activate();
        }
    }
    // Covers the cases that did not move the stack above, now with the new bar in place.
    m_pages->setCurrent(pageKey(route));

    QList<ShellNavEntry> entries;
    for (const TabEntry& tab : m_scope.read(areaRegistryProvider).tabsOf(m_host.system)) {
        // A tab without a `shown` rule is always listed. Leaving one out affects only the tab bar;
        // its page stays built.
        if (tab.shown && !tab.shown(m_scope))
            continue;
        entries.append({tab.route, tab.icon, appText(language, tab.labelKey), tab.badge ? tab.badge(m_scope) : 0});
    }
    m_nav->setEntries(entries, m_host.fallbackRoute);
    m_nav->setTab(route);
    placeNav();
}

void SystemShellFrame::applyPendingBar()
{
    // The connection doubles as the pending flag. Clearing it before the rebuild lets whichever
    // comes first, the second frame or the timer, do the work, and the other finds nothing to do.
    if (!m_barAfterFirstFrame)
        return;
    disconnect(std::exchange(m_barAfterFirstFrame, {}));
    if (m_stopped)
        return;
    rebuildAppBar();
    m_column->activate();
}

void SystemShellFrame::rebuildAppBar()
{
    // Hiding frees the bar's room in the layout at once. Deletion waits for the event loop,
    // because the call may come from one of this bar's own buttons, such as the theme toggle.
    if (m_appBar) {
        m_appBar->hide();
        m_appBar->deleteLater();
        m_appBar = nullptr;
    }
    const std::optional<TabEntry> entry = entryOf(m_shownRoute);
    // A tab without an app bar leaves m_appBar null, and the pages take its room.
    if (!entry || !entry->appBar)
        return;
    QPointer<SystemShellFrame> self(this);
    ShellAppBar::Actions actions;
    actions.openMenu = [self] {
        if (self && !self->m_stopped && self->m_host.openMenu)
            self->m_host.openMenu();
    };
    actions.toggleTheme = [self] {
        if (self && !self->m_stopped && self->m_host.toggleTheme)
            self->m_host.toggleTheme();
    };
    actions.menuDot = m_host.menuDot && m_host.menuDot();
    const TabEntry::AppBar& bar = *entry->appBar;
    QWidget* title = bar.title ? bar.title(m_scope) : nullptr;
    const QList<ShellBarAction> trailing = bar.actions ? bar.actions(this, m_scope) : QList<ShellBarAction>();
    m_appBar = new ShellAppBar(m_host.lightTheme && m_host.lightTheme(), actions, trailing, title, this);
    m_appBar->setObjectName(u"shellAppBar"_s);
    m_column->insertWidget(0, m_appBar);
}

void SystemShellFrame::placeNav()
{
    const int h = m_nav->sizeHint().height();
    // With a frame 800 high and a hint of 64, the bar starts at y = 736.
    m_nav->setGeometry(0, height() - h, width(), h);
    // Widgets added to the frame later, such as a new app bar or banner, stack above older
    // siblings.
    m_nav->raise();
}

void SystemShellFrame::resizeEvent(QResizeEvent*)
{
    placeNav();
}

void SystemShellFrame::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), appColors().light ? QColor(0xF6, 0xF7, 0xFB) : QColor(0x0B, 0x0D, 0x12));
    // The exchange returns the old value, so only the first paint queues the warm-ups, and the
    // zero timer runs them after this paint has returned.
    if (!std::exchange(m_painted, true))
        QTimer::singleShot(0, this, [this] { queueWarmUps(); });
}

void SystemShellFrame::queueWarmUps()
{
    if (m_stopped)
        return;
    for (const TabEntry& tab : m_scope.read(areaRegistryProvider).tabsOf(m_host.system)) {
        if (!tab.warmUp || m_built.contains(tab.route))
            continue;
        QList<IdleWarmUp::Slice> slices;
        for (IdleWarmUp::Slice& slice : tab.warmUp()) {
            // A tab opened meanwhile did its own.
            slices.append([this, route = tab.route, slice = std::move(slice)] {
                // Checked again here because slices run later, one at a time, and the tab may be
                // opened between two of them.
                if (!m_stopped && !m_built.contains(route))
                    slice();
            });
        }
        m_warmUp->add(std::move(slices));
    }
    m_warmUp->start();
}

} // namespace orvex
