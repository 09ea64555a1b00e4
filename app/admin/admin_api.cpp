#include "app/admin/admin_api.h"

#include "app/base/json_read.h"

using namespace Qt::StringLiterals;

namespace orvex {

QCoro::Task<ApiResult<QList<Announcement>>> AdminApi::announcements(const QString& system) const
{
    return runRequest<QList<Announcement>>(
        call(ApiRequest::get(u"orvex-api/admin/announcements.php"_s, {{u"system"_s, system}})),
        [](const JsonObject& data) {
            return readObjectList<Announcement>(arrayIfAny(data, "items"), &Announcement::fromJson);
        });
}

QCoro::Task<CommandResult> AdminApi::dismissAnnouncement(qint64 id) const
{
    MultipartForm form;
    form.addField(u"action"_s, u"dismiss"_s);
    form.addField(u"id"_s, QString::number(id));
    return runCommand(call(ApiRequest::postForm(u"orvex-api/admin/announcements.php"_s, std::move(form))));
}

QCoro::Task<ApiResult<ManagerList>> AdminApi::listManagers() const
{
    return runRequest<ManagerList>(call(ApiRequest::get(u"orvex-api/admin/list.php"_s)), &ManagerList::fromJson);
}

QCoro::Task<ApiResult<ActivityReport>> AdminApi::managersActivity(const QString& system) const
{
    // A report can hold every manager of a system: read it in a worker.
    return runRequestIsolated<ActivityReport>(
        call(ApiRequest::get(u"orvex-api/admin/activity.php"_s, {{u"system"_s, system}})),
        [](const JsonObject&) { return true; }, &ActivityReport::fromJson, &ActivityReport::fromJson);
}

QCoro::Task<ApiResult<ManagerActivity>> AdminApi::managerActivity(const QString& memberId, const QString& system) const
{
    QList<std::pair<QString, QString>> query{{u"user_id"_s, memberId}};
    if (!system.isEmpty())
        query.append({u"system"_s, system});
    return runRequest<ManagerActivity>(
        call(ApiRequest::get(u"orvex-api/admin/activity.php"_s, std::move(query))), &ManagerActivity::fromJson);
}

QCoro::Task<ApiResult<qint64>> AdminApi::revokeManagerSessions(
    const QString& memberId, std::optional<qint64> tokenId) const
{
    JsonObject body;
    body["user_id"] = jsonString(memberId);
    if (tokenId)
        body["token_id"] = *tokenId;
    else
        body["all"] = "1";
    return runRequest<qint64>(call(ApiRequest::post(u"orvex-api/admin/activity_revoke.php"_s, std::move(body))),
        [](const JsonObject& data) { return truncatedNumberOr(member(data, "revoked")); });
}

} // namespace orvex
