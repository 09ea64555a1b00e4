/*
 * Refreshes the announcement feed for a signed-in user who is not a collector, provided a feed is
 * registered.
 */
#include "app/session/app_controller.h"

#include "app/admin/announcement_feed.h"

namespace orvex {

QCoro::Task<> AppController::refreshNotices(bool force)
{
    AnnouncementFeed* feed = m_registry.part<AnnouncementFeed>();
    if (m_state.token.isEmpty() || isCollector() || !feed)
        co_return;
    auto refreshing = feed->refresh(force, QStringLiteral("orvex"));
    co_await refreshing;
}

} // namespace orvex
