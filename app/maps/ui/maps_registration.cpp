/*
 * Fills the area registry with the page factories of the maps. Each factory runs when its route is
 * opened, takes the app state from the provider scope and returns a new widget. Two of the routes
 * carry a SubscriberLocationRequest as argument and yield nullptr instead of a page when it does
 * not name a subscriber.
 */
#include "app/maps/ui/maps_registration.h"

#include "app/base/service_registry.h"
#include "app/kit/area_registry.h"
#include "app/maps/located_people.h"
#include "app/maps/location_request.h"
#include "app/maps/ui/location_detail_screen.h"
#include "app/maps/ui/location_picker_screen.h"
#include "app/maps/ui/locations_map_screen.h"
#include "app/maps/ui/subscriber_location_section.h"
#include "app/session/app_state_provider.h"

namespace orvex {

void registerMaps(AreaRegistry& registry)
{
    // Opened by route, the picker gets no title and no starting place.
    registry.addPage(QString(routes::locationPicker), [](ProviderScope& scope) -> QWidget* {
        return new LocationPickerScreen(&scope.read(appStateProvider).store(), {}, std::nullopt);
    });
    registry.addPage(
        QString(routes::subscriberLocation), [](ProviderScope& scope, const std::any& argument) -> QWidget* {
            // The pointer form of any_cast gives nullptr for an argument of another type instead
            // of throwing, so one test covers a wrong type, an empty router and a blank username.
            const auto* request = std::any_cast<SubscriberLocationRequest>(&argument);
            if (!request || request->routerId.isEmpty() || request->username.trimmed().isEmpty())
                return nullptr;
            return new LocationDetailScreen(scope.read(appStateProvider), *request);
        });
    registry.addPage(
        QString(routes::subscriberLocationSection), [](ProviderScope& scope, const std::any& argument) -> QWidget* {
            const auto* request = std::any_cast<SubscriberLocationRequest>(&argument);
            if (!request || request->routerId.isEmpty() || request->username.trimmed().isEmpty())
                return nullptr;
            return new SubscriberLocationSection(scope.read(appStateProvider), *request);
        });
    registry.addPage(QString(routes::locationsMap), [](ProviderScope& scope) -> QWidget* {
        return new LocationsMapScreen(scope.read(appStateProvider), findService<LocatedPeople>().get());
    });
}

} // namespace orvex
