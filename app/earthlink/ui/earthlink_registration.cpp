#include "app/earthlink/ui/earthlink_registration.h"

#include "app/earthlink/ui/earthlink_routes.h"
#include "app/kit/area_registry.h"
#include "app/kit/placeholder_page.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Stands for the reseller's shell until its screens are registered in its place.
void registerEarthlinkShellPlaceholder(AreaRegistry& registry)
{
    registry.addPage(QString(routes::earthlinkShell),
        [](ProviderScope&) -> QWidget* { return new PlaceholderPage(u"إيرثلنك"_s, u"EarthLink"_s); });
}

} // namespace

void registerEarthlink(AreaRegistry& registry)
{
    registerEarthlinkShellPlaceholder(registry);
}

} // namespace orvex
