#pragma once

#include "app/platform/plugin_registry.h"

namespace orvex {

// The registration entries of the desktop plug-ins: each publishes its service through the
// registrar it is handed.
void registerFileSelectionPlugin(PluginRegistrar& registrar);
void registerFirebaseAuthPlugin(PluginRegistrar& registrar);
void registerFirebaseCorePlugin(PluginRegistrar& registrar);
void registerSecureStoragePlugin(PluginRegistrar& registrar);
void registerTimeZonePlugin(PluginRegistrar& registrar);
void registerGeolocationPlugin(PluginRegistrar& registrar);
void registerPrintingPlugin(PluginRegistrar& registrar);
void registerSharingPlugin(PluginRegistrar& registrar);
void registerUrlLauncherPlugin(PluginRegistrar& registrar);
void registerNotificationsPlugin(PluginRegistrar& registrar);

} // namespace orvex
