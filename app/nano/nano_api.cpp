/*
 * Builds the requests of one server endpoint and turns each reply into a typed result. The
 * operations share `kPath` and are told apart by their `action` field, sent in the query of a GET
 * or in a multipart form. Each request passes through `forSessionSystem` and `call`, and
 * `runRequest` then applies the reader for that reply. The methods are plain functions that return
 * a task, not coroutines themselves, so their reference arguments are read into the request before
 * they return.
 */
#include "app/nano/nano_api.h"

#include "app/base/json_read.h"

using namespace Qt::StringLiterals;

namespace orvex {

const QString NanoApi::kPath = u"orvex-api/reseller/nano.php"_s;

namespace {

MultipartForm actionForm(const QString& action)
{
    MultipartForm form;
    form.addField(u"action"_s, action);
    return form;
}

// Leaves the field out altogether when the value is empty, so the server gets no blank parameter.
void addIfGiven(MultipartForm& form, const QString& name, const QString& value)
{
    if (!value.isEmpty())
        form.addField(name, value);
}

// A reply's number; 0 when absent. Anything but a number is a reading error the runner reports.
qint64 countIn(const JsonObject& data, std::string_view key)
{
    const JsonValue* v = member(data, key);
    if (!v || v->is_null())
        return 0;
    if (!v->is_number())
        throw JsonFormatError(u"\"%1\" is not a number"_s.arg(toQString(key)));
    return truncatedNumberOr(v, 0);
}

} // namespace

// Gives an array with one object per item, in the list's order, with the keys "u" and "ip"; an
// empty list becomes an empty array. `addFound` and `reportTargets` send this text as a single
// form field.
QString nanoAddressListJson(const QList<NanoAddressOf>& items)
{
    JsonArray list;
    list.reserve(size_t(items.size()));
    for (const NanoAddressOf& item : items) {
        JsonObject o;
        setText(o, "u", item.username);
        setText(o, "ip", item.ip);
        list.emplace_back(std::move(o));
    }
    return writeJsonText(list);
}

// All three arguments are optional here: an empty one is simply not sent.
QCoro::Task<ApiResult<NanoReading>> NanoApi::reading(
    const QString& ip, const QString& routerId, const QString& username) const
{
    MultipartForm form = actionForm(u"reading"_s);
    addIfGiven(form, u"ip"_s, ip);
    addIfGiven(form, u"router_id"_s, routerId);
    addIfGiven(form, u"username"_s, username);
    return runRequest<NanoReading>(
        call(forSessionSystem(ApiRequest::postForm(kPath, std::move(form)))), &NanoReading::fromJson);
}

// An empty `routerId` leaves the router out of the query, so the request names none.
QCoro::Task<ApiResult<NanoSavedLogins>> NanoApi::cached(const QString& routerId) const
{
    QList<std::pair<QString, QString>> query{{u"action"_s, u"cached"_s}};
    if (!routerId.isEmpty())
        query.append({u"router_id"_s, routerId});
    return runRequest<NanoSavedLogins>(
        call(forSessionSystem(ApiRequest::get(kPath, std::move(query)))), &NanoSavedLogins::fromJson);
}

QCoro::Task<ApiResult<NanoDiscoveryResult>> NanoApi::findAll(const QString& routerId) const
{
    MultipartForm form = actionForm(u"find_all"_s);
    // Sent even when empty, unlike in `reading`.
    form.addField(u"router_id"_s, routerId);
    ApiRequest request = ApiRequest::postForm(kPath, std::move(form));
    // This request carries its own waiting time, `kFindAllWait`; it has to be set before the
    // request is moved into the call.
    request.waitingUpTo(kFindAllWait);
    return runRequest<NanoDiscoveryResult>(call(forSessionSystem(std::move(request))), &NanoDiscoveryResult::fromJson);
}

// The router and the user name are always part of the query; only the address may be left out.
QCoro::Task<ApiResult<SubscriberNanoSetup>> NanoApi::subscriberConfig(
    const QString& ip, const QString& routerId, const QString& username) const
{
    QList<std::pair<QString, QString>> query{
        {u"action"_s, u"sub_cfg"_s}, {u"router_id"_s, routerId}, {u"username"_s, username}};
    if (!ip.isEmpty())
        query.append({u"ip"_s, ip});
    return runRequest<SubscriberNanoSetup>(
        call(forSessionSystem(ApiRequest::get(kPath, std::move(query)))), &SubscriberNanoSetup::fromJson);
}

// The result is the reply's "added" count, 0 when the reply has none; a value that isn't a number
// makes the reading fail.
QCoro::Task<ApiResult<qint64>> NanoApi::addFound(const QString& routerId, const QList<NanoAddressOf>& items) const
{
    MultipartForm form = actionForm(u"add_found"_s);
    form.addField(u"router_id"_s, routerId);
    form.addField(u"items"_s, nanoAddressListJson(items));
    return runRequest<qint64>(call(forSessionSystem(ApiRequest::postForm(kPath, std::move(form)))),
        [](const JsonObject& data) { return countIn(data, "added"); });
}

// "stored" is read without the type check of `countIn`, so this reader doesn't raise that format
// error itself; 0 is the fallback.
QCoro::Task<ApiResult<qint64>> NanoApi::reportTargets(const QList<NanoAddressOf>& targets) const
{
    MultipartForm form = actionForm(u"targets"_s);
    form.addField(u"targets"_s, nanoAddressListJson(targets));
    return runRequest<qint64>(call(forSessionSystem(ApiRequest::postForm(kPath, std::move(form)))),
        [](const JsonObject& data) { return truncatedNumberOr(member(data, "stored"), 0); });
}

QCoro::Task<ApiResult<NanoSettings>> NanoApi::settings() const
{
    return runRequest<NanoSettings>(
        call(forSessionSystem(ApiRequest::get(kPath, {{u"action"_s, u"settings"_s}}))), &NanoSettings::fromJson);
}

} // namespace orvex
