#pragma once

#include "app/base/enums.h"
#include "app/net/session_user.h"

#include <optional>

namespace orvex {

// What a request to switch the own system's shell to a tab comes to.
enum class TabChange {
    apply, // switch, and remember the tab under "last_tab"
    notPermitted, // a collector without "view_devices": a quiet notice, the tab stays
    ignored, // the admin tab for anyone but a super admin: nothing happens
};

// The rule of `AppController::setTab`: managers and super admins pass to the devices tab without
// a check, collectors need "view_devices"; only a super admin may open the admin tab.
TabChange decideTabChange(const std::optional<SessionUser>& user, AppTab tab);

// The tab the shell shows for a stored or selected tab: the admin tab only for a super admin.
AppTab visibleShellTab(const std::optional<SessionUser>& user, AppTab tab);

} // namespace orvex
