/*
 * Fills the page table with three builders that the table can run by route name, each opening as a
 * sheet. The panel and setup builders fetch their subject from the pending sheet request, while
 * the discovery builder takes the router id from the scope's screen context. Each wraps a new
 * widget in the common sheet frame, and returns null when it lacks its request or router.
 */
#include "app/nano/ui/nano_pages.h"

#include "app/kit/page_table.h"
#include "app/nano/nano_sheet_request.h"
#include "app/nano/ui/nano_blocks.h"
#include "app/nano/ui/nano_discover_sheet.h"
#include "app/nano/ui/nano_panel.h"
#include "app/nano/ui/nano_setup_sheet.h"

using namespace Qt::StringLiterals;

namespace orvex {

// The three open as bottom sheets over the page that asks for them, as they do from the panel.
void registerNanoPages(PageTable& table)
{
    constexpr auto sheet = PageTable::Presentation::sheet;
    table.add(
        routes::nanoPanel,
        [](ProviderScope& scope) -> QWidget* {
            // The request is asked for when the page is built, not when it is registered.
            std::optional<NanoSheetRequest> request = takePendingNanoSheet();
            if (!request)
                return nullptr;
            // The empty fourth value leaves that parameter at its default; the request has nothing
            // for it.
            NanoPanelParams params{request->routerId, request->username, request->displayName, {}, request->target};
            return nanoSheetFrame(new NanoPanel(NanoScreenContext::of(scope), std::move(params)));
        },
        sheet);
    table.add(
        routes::nanoSetup,
        [](ProviderScope& scope) -> QWidget* {
            std::optional<NanoSheetRequest> request = takePendingNanoSheet();
            if (!request)
                return nullptr;
            NanoSetupParams params{request->scope, request->routerId, request->username, request->displayName,
                request->sessionAddress, request->callerId, request->reading};
            return nanoSheetFrame(new NanoSetupSheet(NanoScreenContext::of(scope), std::move(params)));
        },
        sheet);
    // The discovery searches the subscribers of the router the shell shows.
    table.add(
        routes::nanoDiscover,
        [](ProviderScope& scope) -> QWidget* {
            const NanoScreenContext context = NanoScreenContext::of(scope);
            // Without a router there are no subscribers to search, so no page is made.
            if (context.routerId.isEmpty())
                return nullptr;
            return nanoSheetFrame(new NanoDiscoverSheet(context, context.routerId));
        },
        sheet);
}

} // namespace orvex
