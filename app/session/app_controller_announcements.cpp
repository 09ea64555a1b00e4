#include "app/session/app_controller.h"

#include "app/admin/admin_api.h"
#include "app/base/clock.h"
#include "app/base/deployment.h"
#include "app/base/enums.h"
#include "app/base/texts.h"
#include "app/data/push_service.h"
#include "app/net/backend_client.h"
#include "app/session/app_controller_p.h"
#include "app/session/local_store.h"
#include "app/session/startup_state.h"
#include <QLoggingCategory>

using namespace Qt::StringLiterals;

namespace orvex {

QCoro::Task<> AppController::refreshNotices(bool force)
{
    if (m_state.token.isEmpty() || isCollector())
        co_return;
    auto refreshAnnouncementsCall = refreshAnnouncements(force, QStringLiteral("orvex"));
    co_await refreshAnnouncementsCall;
}

QCoro::Task<> AppController::refreshAnnouncements(bool force, QString system)
{
    if (m_state.token.isEmpty() || isCollector())
        co_return;
    const qint64 now = nowMs();
    const qint64 last = m_state.announcements.fetchedAt.value(system, 0);
    if (!force && now - last <= 119999)
        co_return;
    const QString token = m_state.token;
    QPointer<AppController> guard(this);
    const AdminApi adminApi(m_client);
    auto announcementsCall = adminApi.announcements(system);
    const auto result = co_await announcementsCall;
    if (!guard || !m_alive || m_state.token != token || !isOk(result))
        co_return;
    AnnouncementBoard board = m_state.announcements;
    board.items.insert(system, valueOf(result));
    board.fetchedAt.insert(system, nowMs());
    update([&](AppState& s) { s.announcements = board; });
    m_store->saveAnnouncements(board);
}

QCoro::Task<> AppController::dismissAnnouncement(qint64 id)
{
    const AnnouncementBoard board = m_state.announcements.without(id);
    update([&](AppState& s) { s.announcements = board; });
    m_store->saveAnnouncements(board);
    // Shown and stored at once; a failed request is not undone, the next reload decides.
    const AdminApi adminApi(m_client);
    auto dismissing = adminApi.dismissAnnouncement(id);
    co_await dismissing;
}

} // namespace orvex
