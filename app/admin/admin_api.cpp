/*
 * Turns each staff action into one HTTP request and its reply into a typed result. A method builds
 * a query, a multipart form or a JSON body, passes it through call(), and gives the outcome to
 * runRequest with a reader for the data object, or to runCommand when no data is wanted. The
 * methods are plain functions that return the task, not coroutines themselves, so reference
 * arguments are read before they return; a co_await added to a body would make those references
 * outlive their callers' values. Results are not kept here, so a caller that needs a fresh list
 * after a change asks again.
 */
#include "app/admin/admin_api.h"

#include "app/base/json_read.h"

using namespace Qt::StringLiterals;

namespace orvex {

QCoro::Task<ApiResult<QList<Announcement>>> AdminApi::announcements(const QString& system) const
{
    return runRequest<QList<Announcement>>(
        call(ApiRequest::get(u"orvex-api/admin/announcements.php"_s, {{u"system"_s, system}})),
        [](const JsonObject& data) {
            const JsonArray* items = arrayIfAny(data, "items");
            // No items array counts as an empty board, not as a failure.
            return items ? Announcement::listFromJson(*items) : QList<Announcement>();
        });
}

// Posts to the endpoint that also serves the staff's card actions; the action field tells them
// apart.
QCoro::Task<CommandResult> AdminApi::dismissAnnouncement(qint64 id) const
{
    MultipartForm form;
    form.addField(u"action"_s, u"dismiss"_s);
    form.addField(u"id"_s, QString::number(id));
    return runCommand(call(ApiRequest::postForm(u"orvex-api/admin/announcements.php"_s, std::move(form))));
}

// The manage item picks the staff's view; announcements() asks the same address with a system
// instead.
QCoro::Task<ApiResult<AdminAnnouncementsPage>> AdminApi::adminAnnouncements() const
{
    return runRequest<AdminAnnouncementsPage>(
        call(ApiRequest::get(u"orvex-api/admin/announcements.php"_s, {{u"manage"_s, u"1"_s}})),
        &AdminAnnouncementsPage::fromJson);
}

QCoro::Task<ApiResult<qint64>> AdminApi::announcementReach(
    const QStringList& systems, const QString& audience, const QStringList& adminIds) const
{
    // The count item added by announcementReachQuery marks this request, and only the targets
    // number is read from the reply.
    return runRequest<qint64>(call(ApiRequest::get(u"orvex-api/admin/announcements.php"_s,
                                  announcementReachQuery(systems, audience, adminIds))),
        [](const JsonObject& data) { return truncatedNumberOr(member(data, "targets")); });
}

QCoro::Task<ApiResult<QList<AnnouncementTarget>>> AdminApi::announcementTargets() const
{
    return runRequest<QList<AnnouncementTarget>>(
        call(ApiRequest::get(u"orvex-api/admin/announcements.php"_s, {{u"admins"_s, u"1"_s}})),
        [](const JsonObject& data) {
            return readObjectList<AnnouncementTarget>(arrayIfAny(data, "admins"), &AnnouncementTarget::fromJson);
        });
}

// The action word is sent unchecked, so it must be one the backend knows.
QCoro::Task<ApiResult<std::optional<AdminAnnouncementItem>>> AdminApi::manageAnnouncement(
    const QString& action, qint64 id) const
{
    MultipartForm form;
    form.addField(u"action"_s, action);
    form.addField(u"id"_s, QString::number(id));
    return runRequest<std::optional<AdminAnnouncementItem>>(
        call(ApiRequest::postForm(u"orvex-api/admin/announcements.php"_s, std::move(form))),
        [](const JsonObject& data) -> std::optional<AdminAnnouncementItem> {
            if (const JsonObject* item = objectIfAny(data, "item"))
                return AdminAnnouncementItem::fromJson(*item);
            // Still a success: callers must test the optional separately from the result before
            // using the item.
            return std::nullopt;
        });
}

QCoro::Task<ApiResult<AdminAnnouncementItem>> AdminApi::saveAnnouncement(const AnnouncementSave& save) const
{
    MultipartForm form;
    // announcementSaveFields decides which fields exist and their order; a new editor field
    // belongs there, not here.
    for (const auto& [name, value] : announcementSaveFields(save))
        form.addField(name, value);
    return runRequest<AdminAnnouncementItem>(
        call(ApiRequest::postForm(u"orvex-api/admin/announcements.php"_s, std::move(form))),
        [](const JsonObject& data) {
            const JsonObject* item = objectIfAny(data, "item");
            // Without an item the value is read from an empty object, so dismissible and push come
            // out true. manageAnnouncement gives none in the same case.
            return AdminAnnouncementItem::fromJson(item ? *item : JsonObject{});
        });
}

QCoro::Task<ApiResult<ManagerList>> AdminApi::listManagers() const
{
    return runRequest<ManagerList>(call(ApiRequest::get(u"orvex-api/admin/list.php"_s)), &ManagerList::fromJson);
}

namespace {

// Starts the form of an action on one existing manager. It is returned by value, so each caller
// can append its own fields before moving it into the request.
MultipartForm managerForm(const QString& adminId)
{
    MultipartForm form;
    form.addField(u"admin_id"_s, adminId);
    return form;
}

} // namespace

QCoro::Task<CommandResult> AdminApi::sendPushToManager(
    const QString& adminId, const QString& message, const QString& title) const
{
    MultipartForm form = managerForm(adminId);
    // The message field is sent even when nothing is left after trimming; only the title below is
    // optional.
    form.addField(u"push_message"_s, message.trimmed());
    // The test is on the trimmed text, so a title of spaces is left out too.
    if (!title.trimmed().isEmpty())
        form.addField(u"push_title"_s, title.trimmed());
    // Success needs a data object, though nothing in it is used.
    return runRequest<NoValue>(call(ApiRequest::postForm(u"orvex-api/admin/send_push.php"_s, std::move(form))),
        [](const JsonObject&) { return NoValue{}; });
}

// The result comes from the reply's has_support, not from the argument, so a caller should show
// the returned value rather than the one it asked for.
QCoro::Task<ApiResult<bool>> AdminApi::setManagerSupport(const QString& adminId, bool on) const
{
    MultipartForm form = managerForm(adminId);
    form.addField(u"on"_s, on ? u"1"_s : u"0"_s);
    return runRequest<bool>(call(ApiRequest::postForm(u"orvex-api/admin/support.php"_s, std::move(form))),
        [](const JsonObject& data) { return isJsonTrue(member(data, "has_support")); });
}

QCoro::Task<CommandResult> AdminApi::deactivateManager(const QString& adminId, const QString& message) const
{
    MultipartForm form = managerForm(adminId);
    // Tested and sent untrimmed, so a message of spaces still goes out, unlike a push title.
    if (!message.isEmpty())
        form.addField(u"deactivation_message"_s, message);
    return runCommand(call(ApiRequest::postForm(u"orvex-api/admin/deactivate.php"_s, std::move(form))));
}

QCoro::Task<CommandResult> AdminApi::reactivateManager(const QString& adminId) const
{
    return runCommand(call(ApiRequest::postForm(u"orvex-api/admin/reactivate.php"_s, managerForm(adminId))));
}

// The id is the whole request, as in reactivateManager; only the address separates the two
// actions.
QCoro::Task<CommandResult> AdminApi::deleteManager(const QString& adminId) const
{
    return runCommand(call(ApiRequest::postForm(u"orvex-api/admin/delete.php"_s, managerForm(adminId))));
}

QCoro::Task<CommandResult> AdminApi::saveManager(const ManagerDraft& draft) const
{
    MultipartForm form;
    // The draft supplies every field, so managerForm is not used. Adding and changing share this
    // address.
    for (const auto& [name, value] : managerSaveFields(draft))
        form.addField(name, value);
    // The reply's data must be an object; nothing in it is read.
    return runRequest<NoValue>(call(ApiRequest::postForm(u"orvex-api/admin/save.php"_s, std::move(form))),
        [](const JsonObject&) { return NoValue{}; });
}

QCoro::Task<ApiResult<CollectorsOverview>> AdminApi::managerCollectors(const QString& adminId) const
{
    return runRequest<CollectorsOverview>(
        call(ApiRequest::get(u"orvex-api/admin/collectors.php"_s, {{u"admin_id"_s, adminId}})),
        &CollectorsOverview::fromJson);
}

QCoro::Task<ApiResult<CollectorsOverview>> AdminApi::managerCollectorsOp(
    const QString& adminId, const QString& op, const QList<std::pair<QString, QString>>& fields) const
{
    // A JSON body of texts.
    JsonObject body;
    // These two are written before the caller's fields, so a field named "op" or "admin_id" would
    // replace them. Among fields with the same name the last one wins.
    body["admin_id"] = jsonString(adminId);
    body["op"] = jsonString(op);
    // Declared outside the loop so that it outlasts each use of what jsonKey returns and can be
    // reused for the next name.
    QByteArray key;
    for (const auto& [name, value] : fields)
        body[jsonKey(name, key)] = jsonString(value);
    return runRequest<CollectorsOverview>(
        call(ApiRequest::post(u"orvex-api/admin/collectors.php"_s, std::move(body))), &CollectorsOverview::fromJson);
}

QCoro::Task<ApiResult<AdminOverview>> AdminApi::adminOverview() const
{
    return runRequest<AdminOverview>(
        call(ApiRequest::get(u"orvex-api/admin/overview.php"_s)), &AdminOverview::fromJson);
}

// Because the report is read in a worker, ActivityReport::fromJson must depend on its argument
// alone and touch no widgets or shared state.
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
    // An empty system drops the item altogether instead of sending it with an empty value.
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
    // Exactly one of the two members is sent. The test is whether a token id was given, not its
    // value, so an id of 0 goes out as token_id 0 and does not turn into signing out every device.
    // The token id is a JSON number, while the user id and the "all" mark are texts.
    if (tokenId)
        body["token_id"] = *tokenId;
    else
        body["all"] = "1";
    return runRequest<qint64>(call(ApiRequest::post(u"orvex-api/admin/activity_revoke.php"_s, std::move(body))),
        [](const JsonObject& data) { return truncatedNumberOr(member(data, "revoked")); });
}

} // namespace orvex
