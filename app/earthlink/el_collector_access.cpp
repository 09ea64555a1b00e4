/*
 * Turns the access switch on or off with one form POST under the "earthlink" system and reports
 * the state the answer gives, so an accepted call whose data lacks a true "enabled" yields false.
 */
#include "app/earthlink/el_collector_access.h"

using namespace Qt::StringLiterals;

namespace orvex {

QCoro::Task<ApiResult<bool>> ElCollectorAccessApi::set(bool enable, const QString& password) const
{
    MultipartForm form;
    form.addField(u"action"_s, enable ? u"enable"_s : u"disable"_s);
    // Only enabling carries the password.
    if (enable)
        form.addField(u"password"_s, password);
    ApiRequest request = ApiRequest::postForm(u"orvex-api/earthlink/collector_access.php"_s, std::move(form))
                             .forSystem(u"earthlink"_s);
    return runRequest<bool>(
        call(std::move(request)), [](const JsonObject& data) { return isJsonTrue(member(data, "enabled")); });
}

} // namespace orvex
