/*
 * Wires the device monitor into the shell at start-up: a tab with its app bar, the tab's page, a
 * sheet for alerts and a page of monitored devices. What is registered are callbacks, so the
 * language, the user and the alert switch are read from the scope when the shell runs them, not at
 * registration. The screen and the app bar share the filter notifier and the towers action through
 * that scope. The bar's key describes what its controls depend on, and its watch passes on the
 * signals after which that key may differ.
 */
#include "app/devices/ui/devices_registration.h"

#include "app/base/texts.h"
#include "app/devices/device_alerts.h"
#include "app/devices/devices_view.h"
#include "app/devices/ui/device_alerts_sheet.h"
#include "app/devices/ui/devices_header.h"
#include "app/devices/ui/devices_routes.h"
#include "app/devices/ui/devices_screen.h"
#include "app/devices/ui/monitored_devices_page.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/area_registry.h"
#include "app/kit/elided_label.h"
#include "app/kit/page_table.h"
#include "app/net/session_registry.h"
#include "app/session/app_state_provider.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Settings never loaded count as off.
bool alertsEnabled(AppController& controller)
{
    // A session without the alerts part, or with no settings held yet, gives false instead of a
    // null dereference.
    const DeviceAlerts* alerts = controller.registry().part<DeviceAlerts>();
    return alerts && alerts->settings() && alerts->settings()->enabled;
}

} // namespace

void registerDevices(AreaRegistry& registry)
{
    TabEntry::AppBar bar;
    bar.title = [](ProviderScope& scope) -> QWidget* {
        // Cut with an ellipsis where the header's controls leave little room (a narrow window).
        auto* label
            = new ElidedLabel(appText(scope.read(appStateProvider).state().displayLanguage(), "devices_monitor"));
        label->setFont(appFont(16, 800));
        label->setAlignment(Qt::AlignCenter);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        return label;
    };
    bar.actions = [](QWidget*, ProviderScope& scope) { return devicesHeaderActions(scope); };
    // The bar follows the search toggle, the alerts switch, the tab's towers action and who is
    // signed in.
    bar.key = [](ProviderScope& scope) {
        // Search open, alerts on, a manager signed in and no towers action gives "1|1|0|0"; a
        // control that depends on something new needs its own field here.
        const AppState& s = scope.read(appStateProvider).state();
        const bool alertsOn = alertsEnabled(scope.read(appStateProvider));
        return u"%1|%2|%3|%4"_s.arg(scope.read(devicesFilterProvider).state().searchOpen)
            .arg(alertsOn)
            .arg(s.user && s.user->isCollector())
            .arg(scope.read(manageTowersActionProvider).isSet());
    };
    // The connections hang on `context`, so they end with it. The alerts part is looked up once,
    // when watch runs; without one its switch is not followed.
    bar.watch = [](QObject* context, ProviderScope& scope, std::function<void()> refresh) {
        QObject::connect(&scope.read(devicesFilterProvider), &DevicesFilterNotifier::changed, context, refresh);
        QObject::connect(&scope.read(manageTowersActionProvider), &ManageTowersAction::changed, context, refresh);
        if (DeviceAlerts* alerts = scope.read(appStateProvider).registry().part<DeviceAlerts>())
            QObject::connect(alerts, &DeviceAlerts::changed, context, refresh);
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
        return new DevicesScreen(
            &scope.read(appStateProvider), &scope.read(devicesFilterProvider), &scope.read(manageTowersActionProvider));
    });
    // A collector has no device alerts: neither opens for him.
    const auto forManager = [](ProviderScope& scope) {
        // False with nobody signed in too, so both builders below return null then.
        const AppState& s = scope.read(appStateProvider).state();
        return s.user && !s.user->isCollector();
    };
    // The check runs at each opening, so it follows the user of that moment.
    registry.addSheet(QString(routes::deviceAlerts), [forManager](ProviderScope& scope) -> QWidget* {
        return forManager(scope) ? deviceAlertsSheetFrame(scope.read(appStateProvider)) : nullptr;
    });
    registry.addPage(QString(devices_routes::monitoredDevices), [forManager](ProviderScope& scope) -> QWidget* {
        return forManager(scope) ? new MonitoredDevicesPage(scope.read(appStateProvider)) : nullptr;
    });
}

} // namespace orvex
