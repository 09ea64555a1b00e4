/*
 * Builds the Nano requests and turns their replies into typed results. Each request goes to one
 * PHP path, where an "action" value names the operation; reading a subscriber's address is a GET,
 * the rest are multipart posts. A method gathers name and value pairs, wraps them with nanoGet()
 * or nanoPost(), passes the request through call(), and hands that to a runner with the function
 * that parses the reply's data. The methods keep no state between calls, and failures come back as
 * results for the caller to check.
 */
#include "app/nano/nano_screens_api.h"

#include "app/base/json_read.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

const QString kNanoPath = u"orvex-api/reseller/nano.php"_s;

ApiRequest nanoGet(QList<std::pair<QString, QString>> query)
{
    return ApiRequest::get(kNanoPath, std::move(query));
}

ApiRequest nanoPost(const QList<std::pair<QString, QString>>& fields)
{
    MultipartForm form;
    for (const auto& [name, value] : fields)
        form.addField(name, value);
    return ApiRequest::postForm(kNanoPath, std::move(form));
}

// The runner for a save whose reply must carry the saved setup: a success without a "cfg" object
// fails with the reply's message (or the runner's text of its HTTP status).
QCoro::Task<ApiResult<NanoConfig>> runSavedConfig(RequestCall call)
{
    // An exception thrown while sending or parsing becomes an ApiFailure here, so the awaiting
    // caller has a single way to learn of errors.
    try {
        auto sending = call();
        const HttpResult result = co_await sending;
        // The transport error must be ruled out first: std::get below throws when the variant
        // holds the other alternative.
        if (const auto* error = std::get_if<TransportError>(&result))
            co_return ApiFailure{toApiError(*error)};
        // `response`, and the body, data and cfg pointers taken from it, all look into `result`,
        // so `result` has to stay alive until the config is parsed.
        const HttpResponse& response = std::get<HttpResponse>(result);
        const JsonObject* body = response.object();
        if (!body)
            co_return ApiFailure{runner_detail::failureOfNonObject(response)};
        const JsonObject* data = objectIfAny(*body, "data");
        const JsonObject* cfg = data ? objectIfAny(*data, "cfg") : nullptr;
        // Both conditions are needed: a "success" status with no data.cfg fails, and so does a cfg
        // that comes with any other status.
        if (textOf(member(*body, "status")) != u"success"_s || !cfg)
            co_return ApiFailure{runner_detail::failureOfEnvelope(response, textOf(member(*body, "message")), true)};
        co_return ApiSuccess<NanoConfig>{NanoConfig::fromJson(*cfg)};
    } catch (const std::exception& e) {
        co_return ApiFailure{runner_detail::failureOfException(e)};
    }
}

void addIfNotEmpty(QList<std::pair<QString, QString>>& fields, const QString& name, const QString& value)
{
    // An empty value leaves the field out of the form altogether, which is not the same as sending
    // the name with empty text.
    if (!value.isEmpty())
        fields.append({name, value});
}

} // namespace

NanoIpCandidate NanoIpCandidate::fromJson(const JsonObject& json)
{
    NanoIpCandidate c;
    c.ip = textOf(member(json, "ip"));
    c.signal = textOf(member(json, "signal"));
    c.source = textOf(member(json, "source"));
    c.via = textOf(member(json, "via"));
    c.sector = textOf(member(json, "sector"));
    c.answers = textOf(member(json, "answers"));
    c.answersModel = textOf(member(json, "answers_model"));
    return c;
}

NanoIpSearchResult NanoIpSearchResult::fromJson(const JsonObject& data)
{
    NanoIpSearchResult r;
    // Without a "candidates" array the list stays empty, and array items that are not objects are
    // skipped, so one odd entry does not lose the others.
    if (const JsonArray* list = arrayIfAny(data, "candidates")) {
        for (const JsonValue& item : *list)
            if (item.is_object())
                r.candidates.append(NanoIpCandidate::fromJson(item.get_object()));
    }
    // A count written as a real (3.0) or as other text is no count.
    const JsonValue* searched = member(data, "searched");
    r.sectors = int(parseDecimalInt(textOf(member(searched, "sectors"))).value_or(0));
    return r;
}

QList<std::pair<QString, QString>> nanoConfigFormFields(
    const NanoConfig& config, const std::optional<QString>& password, const QString& currentIp)
{
    QList<std::pair<QString, QString>> fields{
        {u"placement"_s, config.placement},
        {u"nano_ip"_s, config.nanoIp},
        {u"brand"_s, config.brand},
        {u"own_login"_s, config.ownLogin ? u"1"_s : u"0"_s},
        {u"login_user"_s, config.loginUser},
    };
    // An absent password adds no login_pass field, while a present but empty one would be sent as
    // empty text. Callers therefore have to pass nullopt, not an empty string, when nothing was
    // typed.
    if (password)
        fields.append({u"login_pass"_s, *password});
    fields.append({u"login_port"_s, QString::number(config.loginPort)});
    addIfNotEmpty(fields, u"current_ip"_s, currentIp);
    return fields;
}

QCoro::Task<ApiResult<NanoSettings>> NanoScreensApi::saveNanoLogin(
    const QString& mode, const QString& password, const QString& username) const
{
    return runRequest<NanoSettings>(call(nanoPost({{u"action"_s, u"save_settings"_s}, {u"username"_s, username},
                                        {u"password"_s, password}, {u"mode"_s, mode}})),
        &NanoSettings::fromJson);
}

QCoro::Task<ApiResult<NanoReading>> NanoScreensApi::nanoCheck(
    const QString& ip, const QString& routerId, const QString& username) const
{
    // The router and user name are optional here, unlike in the subscriber requests below, which
    // send both fields even when they are empty.
    QList<std::pair<QString, QString>> fields{{u"action"_s, u"check"_s}, {u"ip"_s, ip}};
    addIfNotEmpty(fields, u"router_id"_s, routerId);
    addIfNotEmpty(fields, u"username"_s, username);
    return runRequest<NanoReading>(call(forRouter(nanoPost(fields), routerId)),
        [](const JsonObject& data) { return NanoReading::fromJson(data); });
}

QCoro::Task<ApiResult<QString>> NanoScreensApi::nanoSubscriberIp(const QString& routerId, const QString& username) const
{
    return runRequest<QString>(call(forRouter(nanoGet({{u"action"_s, u"subscriber_ip"_s}, {u"router_id"_s, routerId},
                                                  {u"username"_s, username}}),
                                   routerId)),
        [](const JsonObject& data) { return textOf(member(data, "nano_ip")); });
}

QCoro::Task<ApiResult<QString>> NanoScreensApi::saveSubscriberNanoIp(
    const QString& ip, const QString& routerId, const QString& username) const
{
    return runRequest<QString>(
        call(forRouter(nanoPost({{u"action"_s, u"save_subscriber_ip"_s}, {u"router_id"_s, routerId},
                           {u"username"_s, username}, {u"nano_ip"_s, ip}}),
            routerId)),
        [ip](const JsonObject& data) {
            const JsonValue* saved = member(data, "nano_ip");
            return saved && !saved->is_null() ? textOf(saved) : ip;
        });
}

QCoro::Task<ApiResult<NanoConfig>> NanoScreensApi::saveNanoSubConfig(const NanoConfig& config, const QString& currentIp,
    const std::optional<QString>& password, const QString& routerId, const QString& username) const
{
    QList<std::pair<QString, QString>> fields{
        {u"action"_s, u"save_sub_cfg"_s}, {u"router_id"_s, routerId}, {u"username"_s, username}};
    // The action and the subscriber's keys come first, then the setup fields in the order
    // nanoConfigFormFields() gives them.
    fields.append(nanoConfigFormFields(config, password, currentIp));
    return runSavedConfig(call(forRouter(nanoPost(fields), routerId)));
}

QCoro::Task<ApiResult<NanoSetupTest>> NanoScreensApi::testNanoSubConfig(const NanoConfig& config,
    const QString& currentIp, const std::optional<QString>& password, const QString& routerId,
    const QString& username) const
{
    QList<std::pair<QString, QString>> fields{
        {u"action"_s, u"test_sub_cfg"_s}, {u"router_id"_s, routerId}, {u"username"_s, username}};
    // These are the same fields saveNanoSubConfig() sends; only the action differs, so a test
    // covers exactly the values a save would submit.
    fields.append(nanoConfigFormFields(config, password, currentIp));
    ApiRequest request = forRouter(nanoPost(fields), routerId);
    // The test gets its own limit of 60,000 ms, one minute, which must be set before the request
    // is moved into call().
    request.waitingUpTo(kTestWait);
    return runRequest<NanoSetupTest>(call(std::move(request)), [](const JsonObject& data) {
        NanoSetupTest test;
        const JsonObject* reading = objectIfAny(data, "reading");
        // A reply without a reading is parsed as an empty object, so the result still holds a
        // NanoReading; `detected` instead stays nullopt when absent.
        test.reading = NanoReading::fromJson(reading ? *reading : JsonObject());
        if (const JsonObject* detected = objectIfAny(data, "detected"))
            test.detected = NanoIdentity::fromJson(*detected);
        return test;
    });
}

QCoro::Task<CommandResult> NanoScreensApi::deleteNanoSubConfig(const QString& routerId, const QString& username) const
{
    return runCommand(call(
        forRouter(nanoPost({{u"action"_s, u"delete_sub_cfg"_s}, {u"router_id"_s, routerId}, {u"username"_s, username}}),
            routerId)));
}

QCoro::Task<ApiResult<NanoIpSearchResult>> NanoScreensApi::findNanoIp(
    const QString& q, const QString& routerId, bool live) const
{
    QList<std::pair<QString, QString>> fields{{u"action"_s, u"find_ip"_s}, {u"router_id"_s, routerId}, {u"q"_s, q}};
    // The "live" field is sent only for a live search, never as "0". The same flag picks the wait
    // below: 90 seconds when live, otherwise 60.
    if (live)
        fields.append({u"live"_s, u"1"_s});
    ApiRequest request = forRouter(nanoPost(fields), routerId);
    request.waitingUpTo(live ? kFindIpLiveWait : kFindIpWait);
    return runRequest<NanoIpSearchResult>(call(std::move(request)), &NanoIpSearchResult::fromJson);
}

} // namespace orvex
