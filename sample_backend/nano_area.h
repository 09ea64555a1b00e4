#pragma once

#include "sample_backend/routes.h"

namespace orvex::sample {

// The actions of orvex-api/reseller/nano.php by method; one route dispatches them.
struct NanoActions
{
    QHash<QString, Handler> gets;
    QHash<QString, Handler> posts;
};

// reading, cached, find_all, sub_cfg, add_found, targets and settings.
void addNanoReadingActions(NanoActions& actions);
// save_settings, check, subscriber_ip, save_subscriber_ip, save_sub_cfg, test_sub_cfg, delete_sub_cfg
// and find_ip (nano_screens_area.cpp).
void addNanoScreenActions(NanoActions& actions);

} // namespace orvex::sample
