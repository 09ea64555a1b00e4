/*
 * Gathers what a Nano screen needs from the provider scope into one plain struct, so the screens
 * can be built without knowing the scope.
 */
#include "app/nano/ui/nano_context.h"

#include "app/base/providers.h"
#include "app/nano/nano_readings_notifier.h"
#include "app/nano/ui/nano_providers.h"
#include "app/session/app_state_provider.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace orvex {

NanoScreenContext NanoScreenContext::of(ProviderScope& scope)
{
    AppController& controller = scope.read(appStateProvider);
    NanoScreenContext context;
    context.client = controller.client();
    context.readings = &scope.read(nanoReadingsProvider).notifier();
    // The two access functions can outlive the holder, so they keep a guarded pointer: once it is
    // gone, reading gives nullopt and writing does nothing.
    QPointer<NanoSettingsHolder> holder(&scope.read(nanoSettingsProvider));
    context.settings = {[holder]() -> std::optional<NanoSettings> { return holder ? holder->value() : std::nullopt; },
        [holder](const NanoSettings& settings) {
            if (holder)
                holder->set(settings);
        }};
    context.routerId = controller.state().routerId;
    const std::optional<SessionUser>& user = controller.state().user;
    context.collector = user && user->isCollector();
    // With nobody signed in this is true; otherwise the permission decides.
    context.mayEditNano = !user || hasPermission(*user, u"edit_subscriber"_s);
    return context;
}

} // namespace orvex
