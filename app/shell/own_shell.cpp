#include "app/shell/own_shell.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_theme.h"
#include "app/kit/area_registry.h"
#include "app/kit/page_table.h"
#include "app/kit/placeholder_page.h"
#include "app/kit/shell_page_stack.h"
#include "app/kit/shell_pieces.h"
#include "app/session/app_controller.h"
#include "app/session/tab_rules.h"
#include "app/shell/shell_menu_sheet.h"

#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The own system's tabs as the session stores them, by the route of their page.
constexpr std::pair<AppTab, QLatin1StringView> kOwnTabRoutes[] = {
    {AppTab::debts, routes::debtsTab},
    {AppTab::reseller, routes::resellerTab},
    {AppTab::devices, routes::devicesTab},
    {AppTab::admin, routes::adminTab},
};

QString ownTabRoute(AppTab tab)
{
    for (const auto& [known, route] : kOwnTabRoutes)
        if (known == tab)
            return QString(route);
    return QString(routes::resellerTab);
}

std::optional<AppTab> ownTabOfRoute(const QString& route)
{
    for (const auto& [known, known_route] : kOwnTabRoutes)
        if (route == known_route)
            return known;
    return std::nullopt;
}

} // namespace

OwnShell::OwnShell(AppController& controller, ProviderScope& scope, QWidget* parent)
    : QWidget(parent), m_controller(&controller), m_scope(scope)
{
    setObjectName(u"OwnShell"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_pages = new ShellPageStack(this);
    column->addWidget(m_pages, 1);
    m_nav = new ShellBottomNav(
        [this](const QString& route) {
            if (const std::optional<AppTab> tab = ownTabOfRoute(route); tab && m_controller)
                m_controller->setTab(*tab);
        },
        this);
    m_nav->raise();
    // The backup e-mail reminder, when an area provides it, rides along with the shell.
    if (QWidget* prompt = scope.read(pageTableProvider).build(QString(routes::backupEmailPrompt), scope)) {
        prompt->setParent(this);
        prompt->show();
    }
    connect(&controller, &AppController::changed, this, [this] { follow(); });
    const auto refresh = [self = QPointer<OwnShell>(this)] {
        if (self)
            self->follow();
    };
    const AreaRegistry& areas = m_scope.read(areaRegistryProvider);
    for (const TabEntry& tab : areas.tabsOf(QString(kOwnSystem)))
        if (tab.appBar && tab.appBar->watch)
            tab.appBar->watch(this, m_scope, refresh);
    for (const AreaRegistry::TabWatch& watch : areas.tabWatchesOf(QString(kOwnSystem)))
        watch(this, m_scope, refresh);
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] {
        m_appBarKey.clear();
        follow();
    });
    follow();
}

// The tab pages go after this body and may still tell the bar's notifiers that they went (the
// devices tab's towers action): the shell follows nothing from here on.
OwnShell::~OwnShell()
{
    m_controller = nullptr;
}

QWidget* OwnShell::tabPage(AppTab tab) const
{
    return m_built.value(ownTabRoute(tab));
}

int OwnShell::pageKey(const QString& route)
{
    if (!m_pageKeys.contains(route))
        m_pageKeys.append(route);
    return int(m_pageKeys.indexOf(route));
}

std::optional<TabEntry> OwnShell::entryOf(const QString& route) const
{
    for (const TabEntry& entry : m_scope.read(areaRegistryProvider).tabsOf(QString(kOwnSystem)))
        if (entry.route == route)
            return entry;
    return std::nullopt;
}

QWidget* OwnShell::buildTabPage(const QString& route)
{
    if (QWidget* page = m_built.value(route))
        return page;
    const std::optional<TabEntry> entry = entryOf(route);
    QWidget* page = m_scope.read(pageTableProvider).build(route, m_scope);
    if (!page) {
        page = entry ? new PlaceholderPage(entry->placeholderArabic, entry->placeholderEnglish)
                     : new PlaceholderPage(route, route);
    }
    page->setProperty("orvexRoute", route);
    m_built.insert(route, page);
    m_pages->addPage(pageKey(route), entry ? entry->position : 0, page);
    return page;
}

void OwnShell::follow()
{
    if (!m_controller)
        return;
    const AppState& s = m_controller->state();
    const QString language = s.displayLanguage();
    m_shownTab = visibleShellTab(s.user, s.currentTab);
    const QString route = ownTabRoute(m_shownTab);

    buildTabPage(route);
    m_pages->setCurrent(pageKey(route));

    const std::optional<TabEntry> entry = entryOf(route);
    const QString barKey = entry && entry->appBar && entry->appBar->key ? entry->appBar->key(m_scope) : QString();
    const QString key = u"%1|%2|%3|%4"_s.arg(route, s.themeMode, language, barKey);
    if (key != m_appBarKey) {
        m_appBarKey = key;
        rebuildAppBar();
    }

    QList<ShellNavEntry> entries;
    for (const TabEntry& tab : m_scope.read(areaRegistryProvider).tabsOf(QString(kOwnSystem))) {
        if (tab.shown && !tab.shown(m_scope))
            continue;
        entries.append({tab.route, tab.icon, appText(language, tab.labelKey), tab.badge ? tab.badge(m_scope) : 0});
    }
    // A stored tab the user may not see shows as the dashboard.
    m_nav->setEntries(entries, QString(routes::resellerTab));
    m_nav->setTab(route);
    placeNav();
}

void OwnShell::rebuildAppBar()
{
    if (m_appBar) {
        m_appBar->hide();
        m_appBar->deleteLater();
        m_appBar = nullptr;
    }
    if (!m_controller)
        return;
    const std::optional<TabEntry> entry = entryOf(ownTabRoute(m_shownTab));
    if (!entry || !entry->appBar)
        return;
    const AppState& s = m_controller->state();
    QPointer<OwnShell> self(this);
    ShellAppBar::Actions actions;
    actions.openMenu = [self] {
        if (self && self->m_controller)
            detach(openShellMenu(self, *self->m_controller, self->m_scope));
    };
    actions.toggleTheme = [self] {
        if (self && self->m_controller)
            detach(self->m_controller->setThemeMode(
                self->m_controller->state().themeMode == u"light" ? u"dark"_s : u"light"_s));
    };
    const TabEntry::AppBar& bar = *entry->appBar;
    QWidget* title = bar.title ? bar.title(m_scope) : nullptr;
    const QList<ShellBarAction> trailing = bar.actions ? bar.actions(this, m_scope) : QList<ShellBarAction>();
    m_appBar = new ShellAppBar(s.themeMode == u"light", actions, trailing, title, this);
    m_appBar->setObjectName(u"shellAppBar"_s);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_appBar);
}

void OwnShell::placeNav()
{
    const int h = m_nav->sizeHint().height();
    m_nav->setGeometry(0, height() - h, width(), h);
    m_nav->raise();
}

void OwnShell::resizeEvent(QResizeEvent*)
{
    placeNav();
}

void OwnShell::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), appColors().light ? QColor(0xF6, 0xF7, 0xFB) : QColor(0x0B, 0x0D, 0x12));
}

} // namespace orvex
