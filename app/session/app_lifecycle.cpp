/*
 * Turns Qt's application state into the program's own lifecycle states and reacts to each change.
 * The foreground flag is set first, then the controller is resumed or paused.
 */
#include "app/session/app_lifecycle.h"

#include "app/base/app_foreground.h"
#include "app/base/in_app_banner.h"
#include "app/session/app_controller.h"

namespace orvex {

AppLifecycleState lifecycleFromQt(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive:
        return AppLifecycleState::resumed;
    case Qt::ApplicationInactive:
        return AppLifecycleState::inactive;
    case Qt::ApplicationHidden:
        return AppLifecycleState::hidden;
    case Qt::ApplicationSuspended:
        return AppLifecycleState::paused;
    }
    // Reached only for a value outside the four cases, which then counts as resumed.
    return AppLifecycleState::resumed;
}

bool isForegroundState(AppLifecycleState state)
{
    return state == AppLifecycleState::resumed || state == AppLifecycleState::inactive;
}

void onAppLifecycleChanged(const QPointer<AppController>& controller, AppLifecycleState state)
{
    AppForeground::instance().setValue(isForegroundState(state));
    switch (state) {
    case AppLifecycleState::resumed:
        // One check covers all three calls, since the hooks take the controller by reference.
        if (controller) {
            controller->onResumed();
            resumeHook(*controller);
            afterRefreshHook(*controller);
        }
        break;
    // The window still counts as foreground here, so onResumed() can run again without an
    // onPaused() before it.
    case AppLifecycleState::inactive:
        break;
    case AppLifecycleState::hidden:
    case AppLifecycleState::paused:
    case AppLifecycleState::detached:
        InAppBanner::instance().dismiss();
        if (controller)
            controller->onPaused();
        break;
    }
}

void resumeHook(AppController&) { }

void afterRefreshHook(AppController&) { }

} // namespace orvex
