#pragma once

#include "app/base/location_draft.h"

#include <QString>

#include <optional>

namespace orvex {

// The place named by a pasted map link, its source "link": the coordinates of a "geo:" address, of a
// map site's query ("q", "query", "ll", "center", "destination", "daddr"), of its place marks
// ("!3d" latitude "!4d" longitude) or of its "@latitude,longitude" path, or plain "latitude,
// longitude". Text around one http or https link is skipped. None for anything else, for a short
// link that names no coordinates and for values out of range.
std::optional<LocationDraft> parseMapLink(const QString& text);

} // namespace orvex
