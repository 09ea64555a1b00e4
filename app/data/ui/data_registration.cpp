#include "app/data/ui/data_registration.h"

#include "app/data/local_notifier.h"
#include "app/data/own_expiry_reminders.h"
#include "app/kit/area_registry.h"

namespace orvex {

void registerData(AreaRegistry& registry)
{
    registry.provide<ExpiryReminders>(std::make_shared<OwnExpiryReminders>(currentLocalNotifier));
}

} // namespace orvex
