#include "app/devices/ui/devices_registration.h"

#include "app/base/texts.h"
#include "app/devices/device_alerts.h"
#include "app/devices/devices_view.h"
#include "app/devices/ui/devices_screen.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/area_registry.h"
#include "app/kit/page_table.h"
#include "app/net/session_registry.h"
#include "app/routers/ui/collector_guard.h"
#include "app/session/app_state_provider.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Settings never loaded count as off.
bool alertsEnabled(AppController& controller)
{
    const DeviceAlerts* alerts = controller.registry().part<DeviceAlerts>();
    return alerts && alerts->settings() && alerts->settings()->enabled;
}

// The tab's header actions in the own shell's app bar: the search toggle, the sector fixer (not for
// collectors) and the alerts bell, green while the alerts are on.
QList<ShellBarAction> devicesHeaderActions(ProviderScope& scope)
{
    AppController& controller = scope.read(appStateProvider);
    DevicesFilterNotifier& filter = scope.read(devicesFilterProvider);
    const AppState& s = controller.state();
    const QString lang = s.displayLanguage();
    const AppColors& c = appColors();
    QList<ShellBarAction> actions;
    QPointer<DevicesFilterNotifier> filterGuard(&filter);
    actions.append({filter.state().searchOpen ? Icon::searchOff : Icon::search, appText(lang, "dm_search_hint"),
        c.accent, u"dev.search"_s, [filterGuard] {
            if (filterGuard)
                filterGuard->toggleSearch();
        }});
    if (!(s.user && s.user->isCollector()))
        actions.append({Icon::tune, appText(lang, "dm_sector_fix"), c.accent, u"dev.sectorfix"_s,
            [] { pushPageOrPlaceholder(u"/sectors-overview"_s, u"إصلاح السكترات"_s, u"Sector fixer"_s); }});
    const bool alertsOn = alertsEnabled(controller);
    QPointer<AppController> guard(&controller);
    actions.append({alertsOn ? Icon::notificationsActive : Icon::notificationsOff,
        appText(lang, "device_alerts_bell_tooltip"), alertsOn ? c.success : c.secondaryText, u"dev.bell"_s, [guard] {
            if (guard && !guardCollectorPermission(guard, std::nullopt))
                pushPageOrPlaceholder(u"/device-alerts"_s, u"تنبيهات الأجهزة"_s, u"Device alerts"_s);
        }});
    return actions;
}

} // namespace

void registerDevices(AreaRegistry& registry)
{
    TabEntry::AppBar bar;
    bar.title = [](ProviderScope& scope) -> QWidget* {
        auto* label = new QLabel(appText(scope.read(appStateProvider).state().displayLanguage(), "devices_monitor"));
        label->setTextFormat(Qt::PlainText);
        label->setFont(appFont(16, 800));
        return label;
    };
    bar.actions = [](QWidget*, ProviderScope& scope) { return devicesHeaderActions(scope); };
    // The bar follows the search toggle, the alerts switch and who is signed in.
    bar.key = [](ProviderScope& scope) {
        const AppState& s = scope.read(appStateProvider).state();
        const bool alertsOn = alertsEnabled(scope.read(appStateProvider));
        return u"%1|%2|%3"_s.arg(scope.read(devicesFilterProvider).state().searchOpen)
            .arg(alertsOn)
            .arg(s.user && s.user->isCollector());
    };
    registry.addTab({.system = QString(kOwnSystem),
        .route = QString(routes::devicesTab),
        .icon = Icon::router,
        .labelKey = "devices_monitor",
        .placeholderArabic = u"مراقب الأجهزة"_s,
        .placeholderEnglish = u"Device monitor"_s,
        .position = 0,
        .shown = {},
        .badge = {},
        .appBar = bar});
    registry.addPage(QString(routes::devicesTab), [](ProviderScope& scope) -> QWidget* {
        return new DevicesScreen(&scope.read(appStateProvider), &scope.read(devicesFilterProvider));
    });
}

} // namespace orvex
