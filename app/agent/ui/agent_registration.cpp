/*
 * Adds the agent tools to the app's registry: a page built when its route is opened, and a menu
 * entry whose tap pushes that same route.
 */
#include "app/agent/ui/agent_registration.h"

#include "app/agent/ui/agent_tools_screen.h"
#include "app/base/texts.h"
#include "app/kit/area_registry.h"
#include "app/kit/page_table.h"
#include "app/session/app_state_provider.h"

using namespace Qt::StringLiterals;

namespace orvex {

void registerAgent(AreaRegistry& registry)
{
    registry.addPage(QString(routes::agentTools),
        [](ProviderScope& scope) -> QWidget* { return new AgentToolsScreen(scope.read(appStateProvider)); });
    // Collectors never reach the tools: the entry is offered to everyone else.
    registry.addMenuEntry({.system = QString(kOwnSystem),
        .key = u"agent_tools"_s,
        .icon = Icon::bolt,
        .color = [] { return QColor(0x8B, 0x5C, 0xF6); },
        .label = [](const QString& language) { return appText(language, "agent_tools"); },
        .position = 20,
        .dividerBefore = false,
        .shown = [](const MenuAudience& audience) { return !audience.collector; },
        .open =
            [](ProviderScope&) {
                // This callback gets no language, unlike the one for the label, so the title goes
                // along in both Arabic and English.
                pushPageOrPlaceholder(routes::agentTools, appText(u"ar", "agent_tools"), appText(u"en", "agent_tools"));
            }});
}

} // namespace orvex
