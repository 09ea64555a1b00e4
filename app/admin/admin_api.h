#pragma once

#include "app/admin/admin_announcement.h"
#include "app/admin/announcement.h"
#include "app/admin/manager_activity.h"
#include "app/admin/manager_list.h"
#include "app/debts/collectors.h"
#include "app/net/area_api.h"

namespace orvex {

// The staff's panel: the managers list, and the announcement board the staff publish.
class AdminApi : public AreaApi
{
public:
    using AreaApi::AreaApi;

    QCoro::Task<ApiResult<QList<Announcement>>> announcements(const QString& system) const;
    QCoro::Task<CommandResult> dismissAnnouncement(qint64 id) const;
    // The staff's side of the same endpoint: every announcement with the counts by status, how
    // many managers a targeting reaches, the managers that may be picked, a card's action (the
    // item it answers, none when the reply has none) and the editor's save.
    QCoro::Task<ApiResult<AdminAnnouncementsPage>> adminAnnouncements() const;
    QCoro::Task<ApiResult<qint64>> announcementReach(
        const QStringList& systems, const QString& audience, const QStringList& adminIds) const;
    QCoro::Task<ApiResult<QList<AnnouncementTarget>>> announcementTargets() const;
    QCoro::Task<ApiResult<std::optional<AdminAnnouncementItem>>> manageAnnouncement(
        const QString& action, qint64 id) const;
    QCoro::Task<ApiResult<AdminAnnouncementItem>> saveAnnouncement(const AnnouncementSave& save) const;
    // Every manager, for the staff only.
    QCoro::Task<ApiResult<ManagerList>> listManagers() const;
    // The staff's actions on one manager, by his id. The push sends the title only when not empty.
    QCoro::Task<CommandResult> sendPushToManager(
        const QString& adminId, const QString& message, const QString& title) const;
    // The support the backend then records for him.
    QCoro::Task<ApiResult<bool>> setManagerSupport(const QString& adminId, bool on) const;
    QCoro::Task<CommandResult> deactivateManager(const QString& adminId, const QString& message) const;
    QCoro::Task<CommandResult> reactivateManager(const QString& adminId) const;
    QCoro::Task<CommandResult> deleteManager(const QString& adminId) const;
    // Adds or changes a manager (the draft's id says which).
    QCoro::Task<CommandResult> saveManager(const ManagerDraft& draft) const;
    // A manager's collectors; the operations ("config", "create", "delete") answer the same overview.
    QCoro::Task<ApiResult<CollectorsOverview>> managerCollectors(const QString& adminId) const;
    QCoro::Task<ApiResult<CollectorsOverview>> managerCollectorsOp(
        const QString& adminId, const QString& op, const QList<std::pair<QString, QString>>& fields) const;
    // The panel's two activity cards.
    QCoro::Task<ApiResult<AdminOverview>> adminOverview() const;
    // The activity report over the managers of one system ("orvex", "earthlink", "sas4").
    QCoro::Task<ApiResult<ActivityReport>> managersActivity(const QString& system) const;
    QCoro::Task<ApiResult<ManagerActivity>> managerActivity(const QString& memberId, const QString& system) const;
    // Signs one device of the manager out, or all of them without a token id; the number revoked.
    QCoro::Task<ApiResult<qint64>> revokeManagerSessions(const QString& memberId, std::optional<qint64> tokenId) const;
};

} // namespace orvex
