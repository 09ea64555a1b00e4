/*
 * Registers three sheet builders with the area registry under their route names. The panel and
 * setup builders read a NanoSheetRequest from the argument the route carries and copy its fields
 * into the widget's parameters; the discovery builder needs no argument and works from the router
 * in the screen context. A builder that lacks its request or router returns null instead of a
 * widget.
 */
#include "app/nano/ui/nano_registration.h"

#include "app/kit/area_registry.h"
#include "app/nano/nano_sheet_request.h"
#include "app/nano/ui/nano_blocks.h"
#include "app/nano/ui/nano_discover_sheet.h"
#include "app/nano/ui/nano_panel.h"
#include "app/nano/ui/nano_routes.h"
#include "app/nano/ui/nano_setup_sheet.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The pointer form of any_cast gives null, and does not throw, when the argument is empty or holds
// another type. The result points into the argument, so it is valid only as long as that is.
const NanoSheetRequest* nanoRequestOf(const std::any& argument)
{
    return std::any_cast<NanoSheetRequest>(&argument);
}

} // namespace

// The three open as bottom sheets over the page that asks for them, as they do from the panel.
void registerNano(AreaRegistry& registry)
{
    registry.addSheet(routes::nanoPanel, [](ProviderScope& scope, const std::any& argument) -> QWidget* {
        const NanoSheetRequest* request = nanoRequestOf(argument);
        if (!request)
            return nullptr;
        NanoPanelParams params{request->routerId, request->username, request->displayName, {}, request->target};
        return nanoSheetFrame(new NanoPanel(NanoScreenContext::of(scope), std::move(params)), 0.88);
    });
    registry.addSheet(routes::nanoSetup, [](ProviderScope& scope, const std::any& argument) -> QWidget* {
        const NanoSheetRequest* request = nanoRequestOf(argument);
        if (!request)
            return nullptr;
        NanoSetupParams params{request->scope, request->routerId, request->username, request->displayName,
            request->sessionAddress, request->callerId, request->reading};
        return nanoSheetFrame(new NanoSetupSheet(NanoScreenContext::of(scope), std::move(params)), 0.92);
    });
    // The discovery searches the subscribers of the router the shell shows.
    registry.addSheet(nano_routes::nanoDiscover, [](ProviderScope& scope) -> QWidget* {
        const NanoScreenContext context = NanoScreenContext::of(scope);
        // An empty router id leaves nothing to search, so no sheet is built.
        if (context.routerId.isEmpty())
            return nullptr;
        return nanoSheetFrame(new NanoDiscoverSheet(context, context.routerId), 0.92);
    });
}

} // namespace orvex
