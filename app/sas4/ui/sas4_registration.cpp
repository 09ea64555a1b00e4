#include "app/sas4/ui/sas4_registration.h"

#include "app/kit/area_registry.h"
#include "app/kit/page_table.h"
#include "app/sas4/s4_session_part.h"
#include "app/sas4/ui/sas4_gate.h"
#include "app/session/app_controller.h"
#include "app/session/app_state_provider.h"

namespace orvex {

void registerSas4(AreaRegistry& registry)
{
    registry.addPage(QString(routes::sas4Gate), [](ProviderScope& scope) -> QWidget* {
        Sas4SessionPart* part = scope.read(appStateProvider).registry().part<Sas4SessionPart>();
        return part ? new Sas4Gate(scope, *part) : nullptr;
    });
}

} // namespace orvex
