/*
 * Decides whether a requested tab may be opened and which tab is displayed, from the user's role
 * and permissions alone. A missing user never counts as super admin.
 */
#include "app/session/tab_rules.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

bool isSuperAdmin(const std::optional<SessionUser>& user)
{
    return user && user->role == u"super_admin";
}

} // namespace

TabChange decideTabChange(const std::optional<SessionUser>& user, AppTab tab)
{
    switch (tab) {
    case AppTab::devices:
        // Without a user nobody is known to be a manager, so the check applies.
        if (!user || (user->isCollector() && !hasPermission(*user, u"view_devices"_s)))
            return TabChange::notPermitted;
        // For example, a collector holding view_devices gets here, as does a signed-in user who is
        // no collector.
        return TabChange::apply;
    case AppTab::admin:
        return isSuperAdmin(user) ? TabChange::apply : TabChange::ignored;
    case AppTab::debts:
    case AppTab::reseller:
        break;
    }
    return TabChange::apply;
}

// Only a disallowed admin tab is replaced, by reseller; devices passes through unchecked.
AppTab visibleShellTab(const std::optional<SessionUser>& user, AppTab tab)
{
    return tab == AppTab::admin && !isSuperAdmin(user) ? AppTab::reseller : tab;
}

} // namespace orvex
