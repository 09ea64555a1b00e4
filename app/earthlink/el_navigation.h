#pragma once

#include "app/base/providers.h"
#include "app/data/panel_navigation.h"
#include "app/earthlink/el_enums.h"

namespace orvex {

// The EarthLink shell's tab and the filter its subscriber list starts from; a tapped notification
// sets them.
inline const Provider<NavigationChoice<ElTab>> elTabProvider{
    "elTabProvider", [](ProviderScope&) { return std::make_shared<NavigationChoice<ElTab>>(ElTab::dashboard); }};
inline const Provider<NavigationChoice<ElUsersFilter>> elUsersFilterProvider{"elUsersFilterProvider",
    [](ProviderScope&) { return std::make_shared<NavigationChoice<ElUsersFilter>>(ElUsersFilter::all); }};

} // namespace orvex
