/*
 * Stops an action when the current user lacks the permission, and tells him so with a toast.
 */
#include "app/routers/ui/collector_guard.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/toast_center.h"
#include "app/session/app_controller.h"

namespace orvex {

bool guardCollectorPermission(AppController* controller, const std::optional<QString>& permission)
{
    if (!controller || userHasPermission(controller->state().user, permission))
        return false;
    showToast(translate("col_not_permitted"), ToastType::warning);
    // Detached, so the caller gets its answer without waiting for the reload.
    detach(controller->refreshCurrentUser(true));
    return true;
}

} // namespace orvex
