#pragma once

#include "sample_backend/reply.h"
#include "sample_backend/sample_request.h"
#include "sample_backend/world.h"

#include <optional>

namespace orvex::sample {

// The sample help centre, a public JSON API under "earthlink/help/" of the sample backend's own
// address with no sign-in: categories (the featured one listed last), sections, articles with HTML
// bodies and a search, in Arabic ("ar") and English ("en-us"). None for a path outside it.
std::optional<Reply> answerEarthlinkHelpCentre(const SampleRequest& request);
inline constexpr QLatin1StringView kSampleHelpCentrePrefix("earthlink/help/");

// The sample EarthLink API's news, reports and support: "announcements/all" (pinned ones among
// them), "reports/usersSubscriptions", "reports/affiliategroup" and "chat/token". None for another
// path.
std::optional<Reply> answerEarthlinkSupportCalls(
    World& world, ElSampleAccount& account, const SampleRequest& request, const QString& path);

// EarthLink's admin portal ("earthlink/portal/": its Tickets and link statistics pages) and the chat
// page ("earthlink/chat/"), as small HTML pages that need no sign-in. None for another path.
std::optional<Reply> answerEarthlinkWebPage(const QByteArray& method, const QString& path);

} // namespace orvex::sample
