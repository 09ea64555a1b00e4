#pragma once

#include <QString>
#include <QStringList>

namespace orvex {

// What the own system's menu may offer a user: who he is and what the state holds for him.
struct ShellMenuAudience
{
    bool collector = false;
    bool mayViewLogs = false; // a collector's "view_logs" right
    int routerCount = 0;
};

// The keys of the menu entries the user sees, in the order shown: "whatsapp_setup",
// "agent_tools", "router_logs", "operations_log", "app_settings", "routers", "change_system".
QStringList shellMenuKeys(const ShellMenuAudience& audience);

} // namespace orvex
