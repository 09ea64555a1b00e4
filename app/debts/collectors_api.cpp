/*
 * Builds the collectors' requests and hands each to one of two helpers: the reads are GETs whose
 * answer a fromJson parser turns into a typed result, while the changes are form posts that report
 * back only a CommandResult. No method keeps state or fetches a list again after a change, so that
 * is left to the caller.
 */
#include "app/debts/collectors_api.h"

using namespace Qt::StringLiterals;

namespace orvex {

QCoro::Task<ApiResult<CollectorsOverview>> CollectorsApi::fetchCollectors() const
{
    return runRequest<CollectorsOverview>(
        call(ApiRequest::get(u"orvex-api/collectors/list.php"_s)), &CollectorsOverview::fromJson);
}

QCoro::Task<CommandResult> CollectorsApi::decideCollection(
    const QString& id, const QString& action, const QString& routerId) const
{
    MultipartForm form;
    form.addField(u"id"_s, id);
    form.addField(u"action"_s, action);
    // Only the decision goes through forRouter with a router id; updating a collector and
    // cancelling a request name no router.
    return runCommand(
        call(forRouter(ApiRequest::postForm(u"orvex-api/collectors/decide.php"_s, std::move(form)), routerId)));
}

QCoro::Task<CommandResult> CollectorsApi::updateCollector(
    const QString& id, const QList<std::pair<QString, QString>>& fields) const
{
    MultipartForm form;
    form.addField(u"id"_s, id);
    for (const auto& [name, value] : fields)
        form.addField(name, value);
    return runCommand(call(ApiRequest::postForm(u"orvex-api/collectors/update.php"_s, std::move(form))));
}

QCoro::Task<ApiResult<PendingCollections>> CollectorsApi::fetchMyCollections() const
{
    return runRequest<PendingCollections>(
        call(ApiRequest::get(u"orvex-api/collector/mine.php"_s)), &PendingCollections::fromJson);
}

QCoro::Task<CommandResult> CollectorsApi::cancelCollection(const QString& id) const
{
    MultipartForm form;
    form.addField(u"id"_s, id);
    return runCommand(call(ApiRequest::postForm(u"orvex-api/collector/cancel.php"_s, std::move(form))));
}

} // namespace orvex
