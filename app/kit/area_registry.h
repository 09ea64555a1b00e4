#pragma once

#include "app/base/providers.h"
#include "app/base/service_registry.h"
#include "app/kit/icons.h"
#include "app/kit/page_table.h"
#include "app/kit/shell_pieces.h"

#include <QColor>
#include <QList>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace orvex {

// The frame of the own system's tabs (`TabEntry::system`).
inline constexpr QLatin1StringView kOwnSystem("orvex");

// A tab of a system's frame (the own system's shell, and the panel systems' shells to come).
struct TabEntry
{
    // The app bar over the tab page; a tab without one shows its page alone.
    struct AppBar
    {
        std::function<QWidget*(ProviderScope&)> title;
        // Built again whenever `key` changes (and with the theme and the language).
        std::function<QList<ShellBarAction>(QWidget* context, ProviderScope&)> actions;
        std::function<QString(ProviderScope&)> key;
        // Connects what `key` reads to `refresh` (called once per shell, `context` its lifetime);
        // empty: the bar follows the controller alone.
        std::function<void(QObject* context, ProviderScope&, std::function<void()> refresh)> watch;
    };

    QString system; // the frame that shows it: "orvex" for the own system
    QString route; // the tab page's route, also the tab's key
    Icon icon = Icon::info;
    const char* labelKey = ""; // in the text table
    // Named by the placeholder while no area builds the page.
    QString placeholderArabic;
    QString placeholderEnglish;
    int position = 0; // from the leading edge
    std::function<bool(ProviderScope&)> shown; // empty: always
    std::function<int(ProviderScope&)> badge; // empty: none; what it reads besides the controller: addTabWatch
    std::optional<AppBar> appBar;
    // What the page's first frame needs (fonts, glyphs), readied in slices while the shell is idle
    // and the page not built yet (`fontWarmUpSlices`, app/kit/idle_warm_up.h); empty: nothing.
    std::function<QList<std::function<void()>>()> warmUp = {};
};

// Who opens a system's menu: what the entries he sees depend on.
struct MenuAudience
{
    bool collector = false;
    bool mayViewLogs = false; // a collector's "view_logs" right
    int routerCount = 0;
    bool mayActivate = false; // a collector's "activate" right
};

// An entry of a system's menu sheet (the own system's menu button): its look, who sees it and what
// a tap opens once the sheet closed.
struct MenuEntry
{
    QString system; // "orvex" for the own system
    QString key; // the sheet closes with it; the entry's object name is "menu_" + key
    Icon icon = Icon::info;
    std::function<QColor()> color; // read when the sheet is built, so it follows the theme
    std::function<QString(const QString& language)> label;
    int position = 0; // from the top
    bool dividerBefore = false;
    std::function<bool(const MenuAudience&)> shown; // empty: always
    std::function<void(ProviderScope&)> open;
    // The key of the group entry it sits under (a menu that folds groups opens them in place).
    QString group = {};
};

// What an area hands the shell when it plugs in (`register<Area>(AreaRegistry&)`, called from the
// shell's one list): its pages and sheets by route, its tabs, and the services other areas ask for
// by interface. It knows no area.
class AreaRegistry
{
public:
    AreaRegistry(PageTable& pages, ServiceRegistry& services) : m_pages(pages), m_services(services) { }

    PageTable& pages() { return m_pages; }
    ServiceRegistry& services() { return m_services; }

    void addPage(const QString& route, PageTable::Factory factory)
    {
        m_pages.add(route, std::move(factory), PageTable::Presentation::page);
    }
    void addPage(const QString& route, PageTable::FactoryWithArgument factory)
    {
        m_pages.add(route, std::move(factory), PageTable::Presentation::page);
    }
    // Opens as a modal bottom sheet over the page that is up; the factory builds the sheet's frame.
    void addSheet(const QString& route, PageTable::Factory factory)
    {
        m_pages.add(route, std::move(factory), PageTable::Presentation::sheet);
    }
    void addSheet(const QString& route, PageTable::FactoryWithArgument factory)
    {
        m_pages.add(route, std::move(factory), PageTable::Presentation::sheet);
    }
    template <typename Interface> void provide(std::shared_ptr<Interface> service)
    {
        m_services.provide<Interface>(std::move(service));
    }

    void addTab(TabEntry tab) { m_tabs.append(std::move(tab)); }
    // The tabs of a system's frame, from the leading edge.
    QList<TabEntry> tabsOf(const QString& system) const
    {
        QList<TabEntry> out;
        for (const TabEntry& tab : m_tabs)
            if (tab.system == system)
                out.append(tab);
        std::stable_sort(
            out.begin(), out.end(), [](const TabEntry& a, const TabEntry& b) { return a.position < b.position; });
        return out;
    }
    void addMenuEntry(MenuEntry entry) { m_menu.append(std::move(entry)); }
    // The entries of a system's menu that `audience` sees, from the top.
    QList<MenuEntry> menuOf(const QString& system, const MenuAudience& audience) const
    {
        QList<MenuEntry> out;
        for (const MenuEntry& entry : m_menu)
            if (entry.system == system && (!entry.shown || entry.shown(audience)))
                out.append(entry);
        std::stable_sort(
            out.begin(), out.end(), [](const MenuEntry& a, const MenuEntry& b) { return a.position < b.position; });
        return out;
    }
    // Connects what a system's tabs read besides the controller (an area's own state behind a badge)
    // to `refresh`; called once per frame, `context` its lifetime.
    using TabWatch = std::function<void(QObject* context, ProviderScope&, std::function<void()> refresh)>;
    void addTabWatch(const QString& system, TabWatch watch) { m_tabWatches.append({system, std::move(watch)}); }
    QList<TabWatch> tabWatchesOf(const QString& system) const
    {
        QList<TabWatch> out;
        for (const auto& [watchSystem, watch] : m_tabWatches)
            if (watchSystem == system)
                out.append(watch);
        return out;
    }

private:
    PageTable& m_pages;
    ServiceRegistry& m_services;
    QList<TabEntry> m_tabs;
    QList<MenuEntry> m_menu;
    QList<std::pair<QString, TabWatch>> m_tabWatches;
};

// The run's registry over the scope's page table and services.
inline const Provider<AreaRegistry> areaRegistryProvider{
    "areaRegistryProvider", [](ProviderScope& scope) {
        return std::make_shared<AreaRegistry>(scope.read(pageTableProvider), scope.read(serviceRegistryProvider));
    }};

} // namespace orvex
