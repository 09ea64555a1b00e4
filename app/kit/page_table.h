#pragma once

#include "app/base/providers.h"

#include <QHash>
#include <QLatin1StringView>
#include <QString>

#include <any>
#include <functional>

class QWidget;

namespace orvex {

// Route names of the pages that the areas provide and the shell or other areas open. A route that
// only its own area opens is named in that area (`app/<area>/ui/<area>_routes.h`).
namespace routes {
inline constexpr QLatin1StringView routerChoice("/routers");
inline constexpr QLatin1StringView earthlinkGate("/earthlink");
inline constexpr QLatin1StringView sas4Gate("/sas4");
inline constexpr QLatin1StringView profile("/profile");
inline constexpr QLatin1StringView appSettings("/app-settings");
inline constexpr QLatin1StringView whatsAppLink("/whatsapp-link");
inline constexpr QLatin1StringView support("/support");
// Every manager's tickets in the staff's view (the staff's panel opens it).
inline constexpr QLatin1StringView supportStaff("/support/staff");
inline constexpr QLatin1StringView superAdmin("/super-admin");
// The staff's announcements centre (the panel's quick actions open it).
inline constexpr QLatin1StringView announcements("/super-admin/announcements");
// The own system's tab pages, built by their areas and shown by the own system's shell.
inline constexpr QLatin1StringView debtsTab("/tabs/debts");
inline constexpr QLatin1StringView resellerTab("/tabs/reseller");
inline constexpr QLatin1StringView devicesTab("/tabs/devices");
inline constexpr QLatin1StringView adminTab("/tabs/admin");
// The subscribers list in the view the state holds.
inline constexpr QLatin1StringView subscribersList("/subscribers");
inline constexpr QLatin1StringView pendingOperations("/pending-operations");
// A menu target of the own system that another area provides.
inline constexpr QLatin1StringView agentTools("/agent-tools");
// Not a page: the invisible host that the own system's shell holds, which may ask the manager for
// his backup e-mail once per run.
inline constexpr QLatin1StringView backupEmailPrompt("/backup-email-prompt");
inline constexpr QLatin1StringView locationsMap("/locations-map");
// The live traffic of the current router in the dashboard's hero, whose card draws the traffic
// chart (the traffic area provides it; without it the look sheet's chart styles show on no
// screen). Not a page: the dashboard holds it, handing over its hero ring (a `QWidget*`) as the
// argument, which then stands inside it.
inline constexpr QLatin1StringView liveTraffic("/live-traffic");
// One subscriber's place on the map, from his page (the maps area provides it).
inline constexpr QLatin1StringView subscriberLocation("/subscriber-location");
// Not a page: the location section of a subscriber's form (its argument a
// `SubscriberLocationRequest`, app/maps/location_request.h), which the form holds.
inline constexpr QLatin1StringView subscriberLocationSection("/subscriber-location-section");
// The location picker: its factory builds the page, the opener sets the properties
// "orvexPickerTitle" and "orvexPickerInitial" (a `LocationDraft`) before it pushes it, and the page
// is popped with the picked `LocationDraft`.
inline constexpr QLatin1StringView locationPicker("/location-picker");
inline constexpr QLatin1StringView whatsAppSettings("/whatsapp-settings");
inline constexpr QLatin1StringView collectorsManager("/collectors-manager");
// A subscriber's Nano: the panel with its live reading, and his Nano setup, both bottom sheets over
// the page that opens them. The card passes what they are about as the route's argument
// (`NanoSheetRequest`, app/nano/nano_sheet_request.h).
inline constexpr QLatin1StringView nanoPanel("/nano/panel");
inline constexpr QLatin1StringView nanoSetup("/nano/setup");
// The sector tools' overview, which the devices tab's header opens.
inline constexpr QLatin1StringView sectorsOverview("/sectors-overview");
// The manager's device alert settings (a bottom sheet), from the devices tab's bell and the settings.
inline constexpr QLatin1StringView deviceAlerts("/device-alerts");
// A router's network problems (a bottom sheet); its argument is the router id (`QString`).
inline constexpr QLatin1StringView networkProblems("/network-problems");
// The panel systems' subscriber lists, which start from the filter their providers hold.
inline constexpr QLatin1StringView earthlinkSubscribers("/earthlink/subscribers");
inline constexpr QLatin1StringView sas4Subscribers("/sas4/subscribers");
// The panel systems' debt prices, which the debts' options and the monthly inventory open.
inline constexpr QLatin1StringView earthlinkDebtPrices("/earthlink/debt-prices");
inline constexpr QLatin1StringView sas4DebtPrices("/sas4/debt-prices");
// The SAS4 collector access switch of the debts options sheet (a row, not a page).
inline constexpr QLatin1StringView sas4CollectorAccessRow("/sas4/collector-access-row");
} // namespace routes

// The pages each area registers by route name, so that the shell and the other areas open them
// without including the area's screens. The shell fills the run's table once (registerAreas);
// a route that no area has registered builds nothing and the caller shows its placeholder.
// A route may carry an argument (what the page is about), a value of the type its area names.
class PageTable
{
public:
    // Builds the page with the run's providers; nullptr when it cannot be built now.
    using Factory = std::function<QWidget*(ProviderScope&)>;
    // The same for a route that takes an argument; an empty or foreign one builds nothing.
    using FactoryWithArgument = std::function<QWidget*(ProviderScope&, const std::any& argument)>;
    // How an opened route shows: a page pushed on the navigator, or a modal bottom sheet over the
    // page that is up (the factory then builds the sheet's frame).
    enum class Presentation { page, sheet };

    void add(const QString& route, Factory factory, Presentation presentation = Presentation::page);
    void add(const QString& route, FactoryWithArgument factory, Presentation presentation = Presentation::page)
    {
        m_pages.insert(route, Entry{std::move(factory), presentation});
    }
    bool has(const QString& route) const { return m_pages.contains(route); }
    Presentation presentationOf(const QString& route) const;
    QWidget* build(const QString& route, ProviderScope& scope, const std::any& argument = {}) const;

private:
    struct Entry
    {
        FactoryWithArgument factory;
        Presentation presentation = Presentation::page;
    };
    QHash<QString, Entry> m_pages;
};

inline const Provider<PageTable> pageTableProvider{
    "pageTableProvider", [](ProviderScope&) { return std::make_shared<PageTable>(); }};

// Pushes the page of `route` from the current scope's table on the root navigator, or shows it as a
// sheet over it when the route is a sheet; false when no area has registered it or no navigator is
// up.
bool pushRegisteredPage(const QString& route, const std::any& argument = {});
// Pushes the page of `route`, or, while no area provides it, a placeholder naming the screen.
void pushPageOrPlaceholder(
    const QString& route, const QString& arabicName, const QString& englishName, const std::any& argument = {});

} // namespace orvex
