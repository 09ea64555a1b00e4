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
    JsonObject body;
    body["id"] = jsonString(id);
    body["action"] = jsonString(action);
    return runCommand(
        call(forRouter(ApiRequest::post(u"orvex-api/collectors/decide.php"_s, std::move(body)), routerId)));
}

QCoro::Task<CommandResult> CollectorsApi::updateCollector(
    const QString& id, const QList<std::pair<QString, QString>>& fields) const
{
    JsonObject body;
    body["id"] = jsonString(id);
    for (const auto& [name, value] : fields)
        body[name.toStdString()] = jsonString(value);
    return runCommand(call(ApiRequest::post(u"orvex-api/collectors/update.php"_s, std::move(body))));
}

QCoro::Task<ApiResult<PendingCollections>> CollectorsApi::fetchMyCollections() const
{
    return runRequest<PendingCollections>(
        call(ApiRequest::get(u"orvex-api/collector/mine.php"_s)), &PendingCollections::fromJson);
}

QCoro::Task<CommandResult> CollectorsApi::cancelCollection(const QString& id) const
{
    JsonObject body;
    body["id"] = jsonString(id);
    return runCommand(call(ApiRequest::post(u"orvex-api/collector/cancel.php"_s, std::move(body))));
}

} // namespace orvex
