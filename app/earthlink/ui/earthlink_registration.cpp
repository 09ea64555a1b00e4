#include "app/earthlink/ui/earthlink_registration.h"

#include "app/base/service_registry.h"
#include "app/data/local_notifier.h"
#include "app/data/panel_expiry_reminders.h"
#include "app/earthlink/el_demo_hook.h"
#include "app/earthlink/el_session_part.h"
#include "app/earthlink/ui/earthlink_gate.h"
#include "app/earthlink/ui/earthlink_routes.h"
#include "app/earthlink/ui/el_new_subscriber_form.h"
#include "app/kit/area_registry.h"
#include "app/kit/placeholder_page.h"
#include "app/session/app_controller.h"
#include "app/session/app_state_provider.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

EarthlinkSessionPart* earthlinkPartOf(ProviderScope& scope)
{
    return scope.read(appStateProvider).registry().part<EarthlinkSessionPart>();
}

// The reminders' switch plans through the session of the run.
class SessionExpiryPlanner final : public EarthlinkExpiryPlanner
{
public:
    QCoro::Task<> plan(QString language, bool force) override
    {
        if (!ProviderScope::hasCurrent())
            co_return;
        EarthlinkSessionPart* part = earthlinkPartOf(ProviderScope::current());
        if (LocalNotifier* notifier = currentLocalNotifier(); part && notifier)
            part->planReminders(*notifier, language, force);
    }
};

// Stands for the reseller's shell until its screens are registered in its place.
void registerEarthlinkShellPlaceholder(AreaRegistry& registry)
{
    registry.addPage(QString(routes::earthlinkShell),
        [](ProviderScope&) -> QWidget* { return new PlaceholderPage(u"إيرثلنك"_s, u"EarthLink"_s); });
}

void registerEarthlinkGate(AreaRegistry& registry)
{
    registry.addPage(QString(routes::earthlinkGate), [](ProviderScope& scope) -> QWidget* {
        EarthlinkSessionPart* part = earthlinkPartOf(scope);
        return part ? new EarthlinkGate(scope, *part) : nullptr;
    });
}

void registerNewSubscriberPages(AreaRegistry& registry)
{
    for (const bool test : {false, true})
        registry.addPage(QString(test ? routes::earthlinkNewTestUser : routes::earthlinkNewSubscriber),
            [test](ProviderScope& scope) -> QWidget* {
                EarthlinkSessionPart* part = earthlinkPartOf(scope);
                return part ? new ElNewSubscriberPage(*part, test) : nullptr;
            });
}

} // namespace

void registerEarthlink(AreaRegistry& registry)
{
    registerNewSubscriberPages(registry);
    registerEarthlinkGate(registry);
    registerEarthlinkShellPlaceholder(registry);
    registry.provide<EarthlinkExpiryPlanner>(std::make_shared<SessionExpiryPlanner>());
    registry.provide<EarthlinkDemoStart>(std::make_shared<ReviewDemoStart>());
}

} // namespace orvex
