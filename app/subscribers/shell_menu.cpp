/*
 * Builds the menu's keys by appending them in display order, so moving a block moves its entry.
 * Whoever is not a collector gets every entry.
 */
#include "app/subscribers/shell_menu.h"

using namespace Qt::StringLiterals;

namespace orvex {

QStringList shellMenuKeys(const ShellMenuAudience& audience)
{
    const bool manager = !audience.collector;
    QStringList keys;
    if (manager)
        keys << u"whatsapp_setup"_s << u"agent_tools"_s << u"router_logs"_s;
    if (manager || audience.mayViewLogs)
        keys << u"operations_log"_s;
    if (manager)
        keys << u"app_settings"_s;
    // A collector with one router and no log right ends up with "change_system" alone.
    if (manager || audience.routerCount >= 2)
        keys << u"routers"_s;
    keys << u"change_system"_s;
    return keys;
}

} // namespace orvex
