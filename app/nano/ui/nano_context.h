#pragma once

#include "app/nano/nano_settings.h"
#include "app/net/backend_client.h"

#include <memory>

namespace orvex {

class NanoReadingsNotifier;
class ProviderScope;

// What every Nano screen takes from the run: the session's client, the one readings notifier, the
// holder of the common login, and who is signed in.
struct NanoScreenContext
{
    std::shared_ptr<BackendClient> client;
    NanoReadingsNotifier* readings = nullptr;
    NanoSettingsAccess settings;
    bool collector = false;
    // The panel's IP row: everyone but a collector, and a collector whose manager let him edit
    // subscribers. The setup sheet stays read-only for every collector.
    bool mayEditNano = true;
    // The router the shell shows now (the discovery searches its subscribers).
    QString routerId;

    static NanoScreenContext of(ProviderScope& scope);
};

} // namespace orvex
