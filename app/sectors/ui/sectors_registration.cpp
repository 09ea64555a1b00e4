#include "app/sectors/ui/sectors_registration.h"

#include "app/kit/area_registry.h"
#include "app/sectors/ui/sectors_overview_screen.h"
#include "app/session/app_state_provider.h"

namespace orvex {

void registerSectors(AreaRegistry& registry)
{
    registry.addPage(QString(routes::sectorsOverview),
        [](ProviderScope& scope) -> QWidget* { return new SectorsOverviewScreen(&scope.read(appStateProvider)); });
}

} // namespace orvex
