/*
 * Builds the callbacks through which the sales code reaches the EarthLink session, the backend
 * client, the user and the debts. The controller and its EarthLink part are looked up once, when
 * the hooks are made, and held by guarded pointers. What hangs on them is read anew at each call,
 * so a hook called after its target is gone gives null, an empty id or false.
 */
#include "app/earthlink/ui/el_sales_scope.h"

#include "app/debts/debts_notifier.h"
#include "app/earthlink/el_router_id.h"
#include "app/earthlink/el_session_part.h"
#include "app/net/session_context.h"
#include "app/session/app_controller.h"
#include "app/session/app_state_provider.h"

#include <QPointer>

namespace orvex {

AppController* elControllerOf(ProviderScope& scope)
{
    return &scope.read(appStateProvider);
}

ElSalesHooks elSalesHooksOf(ProviderScope& scope)
{
    QPointer<AppController> controller(elControllerOf(scope));
    QPointer<EarthlinkSessionPart> part(controller ? controller->registry().part<EarthlinkSessionPart>() : nullptr);
    ElSalesHooks hooks;
    hooks.session = [part]() -> EarthlinkSession* { return part ? &part->session() : nullptr; };
    hooks.backend
        = [controller]() -> std::shared_ptr<BackendClient> { return controller ? controller->client() : nullptr; };
    hooks.user = [part]() -> const SessionUser* {
        return part && part->context().user() ? &*part->context().user() : nullptr;
    };
    hooks.routerId = [part]() -> QString {
        // Without a session token the id stays empty, even if the state still holds a username.
        if (!part || part->state().token.isEmpty())
            return {};
        const auto& user = part->context().user();
        return earthlinkRouterIdOf(user ? &*user : nullptr, part->state().username);
    };
    hooks.debtsSync = [controller](bool force) -> QCoro::Task<bool> {
        if (!controller)
            co_return false;
        // The function is copied into the coroutine, so it stays alive across the wait even if the
        // notifier goes. The captured controller is read only before the wait, because captures
        // live in the lambda and not in the coroutine frame.
        const DebtsNotifier::PanelDebtsSync sync = debtsOf(controller->registry()).panelDebtsSync();
        if (!sync)
            co_return false;
        auto syncing = sync(force);
        co_await syncing;
        // True says that a sync ran, false that there was no controller or no sync function to
        // run.
        co_return true;
    };
    hooks.refreshDebts = [controller]() -> QCoro::Task<> {
        if (!controller)
            co_return;
        auto loading = debtsOf(controller->registry()).refreshDebts(false);
        co_await loading;
    };
    return hooks;
}

} // namespace orvex
