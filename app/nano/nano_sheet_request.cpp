/*
 * Hands one request from the opener to the page: setting replaces an untaken one, and taking it
 * empties the slot.
 */
#include "app/nano/nano_sheet_request.h"

namespace orvex {

namespace {

std::optional<NanoSheetRequest>& pending()
{
    static std::optional<NanoSheetRequest> request;
    return request;
}

} // namespace

void setPendingNanoSheet(NanoSheetRequest request)
{
    pending() = std::move(request);
}

std::optional<NanoSheetRequest> takePendingNanoSheet()
{
    return std::exchange(pending(), std::nullopt);
}

} // namespace orvex
