#pragma once

#include "app/nano/nano_session.h"
#include "app/session/app_state_provider.h"
#include "app/session/controller_systems.h"

namespace orvex {

// The one Nano readings notifier of the signed-in user, over the controller's current client.
inline const Provider<NanoReadingsSession> nanoReadingsProvider{
    "nanoReadingsProvider", [](ProviderScope& scope) {
        AppController& controller = scope.read(appStateProvider);
        auto session = std::make_shared<NanoReadingsSession>([&controller] { return controller.client(); });
        NanoReadingsSession* raw = session.get();
        followSignedInUserId(controller, raw, [raw](const QString& id) { raw->followUserId(id); });
        return session;
    }};

// The common Nano login of the signed-in user, none until a list loaded it.
inline const Provider<NanoSettingsHolder> nanoSettingsProvider{
    "nanoSettingsProvider", [](ProviderScope& scope) {
        AppController& controller = scope.read(appStateProvider);
        auto holder = std::make_shared<NanoSettingsHolder>();
        NanoSettingsHolder* raw = holder.get();
        followSignedInUserId(controller, raw, [raw](const QString& id) { raw->followUserId(id); });
        return holder;
    }};

} // namespace orvex
