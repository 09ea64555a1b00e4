/*
 * Binds two sector routes to builders that create their screens over the shared session
 * controller; the fix screen also needs the request passed with its route.
 */
#include "app/sectors/ui/sectors_registration.h"

#include "app/kit/area_registry.h"
#include "app/sectors/sector_fix_request.h"
#include "app/sectors/ui/sector_fix_screen.h"
#include "app/sectors/ui/sectors_overview_screen.h"
#include "app/sectors/ui/sectors_routes.h"
#include "app/session/app_state_provider.h"

namespace orvex {

void registerSectors(AreaRegistry& registry)
{
    registry.addPage(QString(routes::sectorsOverview),
        [](ProviderScope& scope) -> QWidget* { return new SectorsOverviewScreen(&scope.read(appStateProvider)); });
    registry.addPage(
        QString(sectors_routes::sectorFix), [](ProviderScope& scope, const std::any& argument) -> QWidget* {
            // The pointer form of any_cast gives null for an empty argument or one of another
            // type, where the reference form would throw.
            const auto* request = std::any_cast<SectorFixRequest>(&argument);
            if (!request)
                return nullptr;
            return new SectorFixScreen(&scope.read(appStateProvider), *request);
        });
}

} // namespace orvex
