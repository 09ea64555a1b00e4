#include "app/data/ui/data_registration.h"

#include "app/data/local_notifier.h"
#include "app/data/own_expiry_reminders.h"
#include "app/data/ui/whatsapp_link_screen.h"
#include "app/data/ui/whatsapp_settings_screen.h"
#include "app/kit/area_registry.h"
#include "app/session/app_controller.h"
#include "app/session/app_state_provider.h"

using namespace Qt::StringLiterals;

namespace orvex {

void registerData(AreaRegistry& registry)
{
    registry.provide<ExpiryReminders>(std::make_shared<OwnExpiryReminders>(currentLocalNotifier));
    // The own system's menu edits its alerts; the account menu and a tapped "wa:link" show the link.
    registry.addPage(QString(routes::whatsAppMessages), [](ProviderScope& scope) -> QWidget* {
        return new WhatsAppLinkScreen(scope.read(appStateProvider), u"orvex"_s, false);
    });
    registry.addPage(QString(routes::whatsAppLink), [](ProviderScope& scope) -> QWidget* {
        return new WhatsAppLinkScreen(scope.read(appStateProvider), u"orvex"_s, true);
    });
    registry.addPage(QString(routes::whatsAppSettings),
        [](ProviderScope& scope) -> QWidget* { return new WhatsAppSettingsScreen(scope.read(appStateProvider)); });
}

} // namespace orvex
