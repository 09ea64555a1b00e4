/*
 * Connects the plug-in registry to the desktop implementations: every function here builds one new
 * service object and hands its ownership to the registrar it was given. The functions share no
 * state and do not call one another, so nothing here sets an order among them. The services are
 * built with their default arguments.
 */
#include "plugins/registration.h"

#include "plugins/desktop_file_selection.h"
#include "plugins/desktop_geolocation.h"
#include "plugins/desktop_printing.h"
#include "plugins/desktop_sharing.h"
#include "plugins/desktop_time_zone.h"
#include "plugins/desktop_url_launcher.h"
#include "plugins/firebase_stand_ins.h"
#include "plugins/freedesktop_notifications.h"
#include "plugins/keychain_secure_storage.h"

namespace orvex {

void registerFileSelectionPlugin(PluginRegistrar& registrar)
{
    registrar.publish(std::make_unique<DesktopFileSelection>());
}

void registerFirebaseAuthPlugin(PluginRegistrar& registrar)
{
    registrar.publish(std::make_unique<FirebaseAuthStandIn>());
}

void registerFirebaseCorePlugin(PluginRegistrar& registrar)
{
    registrar.publish(std::make_unique<FirebaseCoreStandIn>());
}

void registerSecureStoragePlugin(PluginRegistrar& registrar)
{
    // The wrapper owns the keychain storage and passes calls on to it. Publishing the inner object
    // alone would lose the in-memory fallback on a desktop where no keychain answers.
    registrar.publish(std::make_unique<FallbackSecureStorage>(std::make_unique<KeychainSecureStorage>()));
}

void registerTimeZonePlugin(PluginRegistrar& registrar)
{
    registrar.publish(std::make_unique<DesktopTimeZone>());
}

void registerGeolocationPlugin(PluginRegistrar& registrar)
{
    registrar.publish(std::make_unique<DesktopGeolocation>());
}

void registerPrintingPlugin(PluginRegistrar& registrar)
{
    registrar.publish(std::make_unique<DesktopPrinting>());
}

void registerSharingPlugin(PluginRegistrar& registrar)
{
    registrar.publish(std::make_unique<DesktopSharing>());
}

void registerUrlLauncherPlugin(PluginRegistrar& registrar)
{
    registrar.publish(std::make_unique<DesktopUrlLauncher>());
}

void registerNotificationsPlugin(PluginRegistrar& registrar)
{
    registrar.publish(std::make_unique<FreedesktopNotifications>());
}

} // namespace orvex
