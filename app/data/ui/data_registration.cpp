/*
 * Hands the area registry one reminder service, five pages and two menu entries. Pages go in as
 * callbacks, so registering builds no screen; each callback reads the app state provider from the
 * scope it is given. One link screen class serves three routes, told apart by the system name and
 * the last flag. The menu entries open their pages by route name, so a route renamed in `addPage`
 * must be renamed in the matching `open` callback too.
 */
#include "app/data/ui/data_registration.h"

#include "app/base/texts.h"
#include "app/data/local_notifier.h"
#include "app/data/own_expiry_reminders.h"
#include "app/data/ui/data_routes.h"
#include "app/data/ui/whatsapp_campaign_screen.h"
#include "app/data/ui/whatsapp_link_screen.h"
#include "app/data/ui/whatsapp_settings_screen.h"
#include "app/kit/app_theme.h"
#include "app/kit/area_registry.h"
#include "app/kit/page_table.h"
#include "app/session/app_controller.h"
#include "app/session/app_state_provider.h"

using namespace Qt::StringLiterals;

namespace orvex {

void registerData(AreaRegistry& registry)
{
    registry.provide<ExpiryReminders>(std::make_shared<OwnExpiryReminders>(currentLocalNotifier));
    // The own system's menu edits its alerts; the account menu and a tapped "wa:link" show the link.
    registry.addPage(QString(data_routes::whatsAppMessages), [](ProviderScope& scope) -> QWidget* {
        return new WhatsAppLinkScreen(scope.read(appStateProvider), u"orvex"_s, false);
    });
    registry.addMenuEntry({.system = QString(kOwnSystem),
        .key = u"whatsapp_setup"_s,
        .icon = Icon::chat,
        .color = [] { return QColor(0x25, 0xD3, 0x66); },
        .label = [](const QString& language) { return appText(language, "whatsapp_label"); },
        .position = 10,
        .dividerBefore = false,
        .shown = [](const MenuAudience& audience) { return !audience.collector; },
        .open
        = [](ProviderScope&) { pushPageOrPlaceholder(data_routes::whatsAppMessages, u"الواتساب"_s, u"WhatsApp"_s); }});
    registry.addPage(QString(routes::whatsAppLink), [](ProviderScope& scope) -> QWidget* {
        return new WhatsAppLinkScreen(scope.read(appStateProvider), u"orvex"_s, true);
    });
    // The EarthLink menu's WhatsApp: the link screen of the EarthLink system.
    registry.addPage(QString(data_routes::earthlinkWhatsAppLink), [](ProviderScope& scope) -> QWidget* {
        return new WhatsAppLinkScreen(scope.read(appStateProvider), u"earthlink"_s, false);
    });
    // The colour is read from the theme on each call, while the own system's entry above uses a
    // fixed one. Collectors see neither entry.
    registry.addMenuEntry({.system = u"earthlink"_s,
        .key = u"whatsapp"_s,
        .icon = Icon::chat,
        .color = [] { return appColors().success; },
        .label = [](const QString& language) { return appText(language, "whatsapp_label"); },
        .position = 30,
        .dividerBefore = false,
        .shown = [](const MenuAudience& audience) { return !audience.collector; },
        .open =
            [](ProviderScope&) {
                pushPageOrPlaceholder(data_routes::earthlinkWhatsAppLink, u"الواتساب"_s, u"WhatsApp"_s);
            }});
    registry.addPage(QString(routes::whatsAppSettings),
        [](ProviderScope& scope) -> QWidget* { return new WhatsAppSettingsScreen(scope.read(appStateProvider)); });
    registry.addPage(
        QString(data_routes::whatsAppCampaign), [](ProviderScope& scope, const std::any& argument) -> QWidget* {
            // The pointer form of `any_cast` gives null for an empty argument or another type,
            // where the reference form would throw. The page then yields no widget, so whoever
            // opens this route must pass a `CampaignPageRequest`.
            const auto* request = std::any_cast<CampaignPageRequest>(&argument);
            if (!request)
                return nullptr;
            return new WhatsAppCampaignScreen(scope.read(appStateProvider), request->system);
        });
}

} // namespace orvex
