#pragma once

#include "app/earthlink/el_vpn.h"
#include "app/session/app_state_provider.h"
#include "app/session/controller_systems.h"

namespace orvex {

// The one VPN link notifier of the run, over the controller's current client while someone is signed
// in; it forgets the status when the signed-in user changes.
inline const Provider<EarthlinkVpnNotifier> earthlinkVpnProvider{
    "earthlinkVpnProvider", [](ProviderScope& scope) {
        AppController& controller = scope.read(appStateProvider);
        QPointer<AppController> guard(&controller);
        auto notifier = std::make_shared<EarthlinkVpnNotifier>([guard]() -> std::shared_ptr<BackendClient> {
            // Signed out, a chip still shown reads nothing: the session's demo, which answered
            // its reads, has ended with it, and an answer would be no one's.
            return guard && guard->state().user ? guard->client() : nullptr;
        });
        EarthlinkVpnNotifier* raw = notifier.get();
        followSignedInUserId(controller, raw, [raw](const QString& id) { raw->followUserId(id); });
        return notifier;
    }};

} // namespace orvex
