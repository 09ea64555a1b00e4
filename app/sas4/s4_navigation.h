#pragma once

#include "app/base/providers.h"
#include "app/data/panel_navigation.h"
#include "app/sas4/s4_enums.h"

namespace orvex {

// The SAS4 shell's tab and the filter its subscriber list starts from; a tapped notification sets
// them.
inline const Provider<NavigationChoice<S4Tab>> s4TabProvider{
    "s4TabProvider", [](ProviderScope&) { return std::make_shared<NavigationChoice<S4Tab>>(S4Tab::dashboard); }};
inline const Provider<NavigationChoice<S4UsersFilter>> s4UsersFilterProvider{"s4UsersFilterProvider",
    [](ProviderScope&) { return std::make_shared<NavigationChoice<S4UsersFilter>>(S4UsersFilter::all); }};

} // namespace orvex
