#include "app/maps/ui/maps_registration.h"

#include "app/kit/area_registry.h"
#include "app/maps/ui/location_picker_screen.h"
#include "app/session/app_state_provider.h"

namespace orvex {

void registerMaps(AreaRegistry& registry)
{
    registry.addPage(QString(routes::locationPicker), [](ProviderScope& scope) -> QWidget* {
        return new LocationPickerScreen(&scope.read(appStateProvider).store(), {}, std::nullopt);
    });
}

} // namespace orvex
