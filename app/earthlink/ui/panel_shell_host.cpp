/*
 * Gives a panel shell's frame its theme and language callbacks, which ask the controller at each
 * call; once that is gone they answer dark and Arabic, and the switch does nothing.
 */
#include "app/earthlink/ui/panel_shell_host.h"

#include "app/base/detach.h"
#include "app/session/app_controller.h"

using namespace Qt::StringLiterals;

namespace orvex {

void fillPanelShellLooks(SystemShellFrame::Host& host, QPointer<AppController> controller)
{
    host.lightTheme = [controller] { return controller && controller->state().themeMode == u"light"; };
    host.language = [controller] { return controller ? controller->state().displayLanguage() : u"ar"_s; };
    host.toggleTheme = [controller] {
        if (controller)
            detach(controller->setThemeMode(controller->state().themeMode == u"light" ? u"dark"_s : u"light"_s));
    };
}

} // namespace orvex
