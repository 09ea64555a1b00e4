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

} // namespace orvex
