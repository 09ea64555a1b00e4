// The backend endpoints that the controller calls: sign-in and session, debts,
// reseller views, collections, locations, UI preferences, push tokens and
// device alerts.

#include "app/session/repository.h"

#include "app/base/json_read.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The kind of client, sent with both sign-in requests.
const QString kDeviceName = u"Orvex Pro desktop"_s;

// Turns a Qt string into a JSON value for a request body. Amounts skip it and go in as integers,
// so the backend gets a number and not quoted digits.
JsonValue text(const QString& value)
{
    return jsonString(value);
}

} // namespace

Repository::Repository(std::shared_ptr<BackendClient> client) : m_client(std::move(client)) { }

// The callable holds its own share of the client, so a request under way keeps the client alive
// even after this repository is gone. The captured request is const inside the lambda, so sending
// can't move it out, and a second invocation sends the same content.
RequestCall Repository::call(ApiRequest request) const
{
    // Not a coroutine: the client and the request are copied into the call, which
    // the runner owns.
    return [client = m_client, request = std::move(request)]() { return client->send(request); };
}

// The endpoints below share this shape: build the request, hand it to a runner, usually with a
// parser, keep the task in a local and await it. Parameters are taken by value because the
// coroutine keeps them in its frame, where they outlast the caller's strings. No member is touched
// after the await.
QCoro::Task<ApiResult<CurrentAccount>> Repository::fetchCurrentUser()
{
    auto task
        = runRequest<CurrentAccount>(call(ApiRequest::get(u"orvex-api/auth/me.php"_s)), &CurrentAccount::fromJson);
    co_return co_await task;
}

QCoro::Task<ApiResult<SignInResult>> Repository::signIn(QString username, QString password)
{
    JsonObject body;
    body["username"] = text(username);
    body["password"] = text(password);
    body["device_name"] = text(kDeviceName);
    // The body is moved into the request here, so it must be complete by now; a key set later
    // would not be sent.
    auto awaited1 = runRequest<SignInResult>(
        call(ApiRequest::post(u"orvex-api/auth/login.php"_s, std::move(body))), &SignInResult::fromJson);
    co_return co_await awaited1;
}

// Sends an id token and the language in place of signIn's name and password; the reply is read by
// the same parser.
QCoro::Task<ApiResult<SignInResult>> Repository::signInWithGoogle(QString idToken, QString lang)
{
    JsonObject body;
    body["id_token"] = text(idToken);
    body["lang"] = text(lang);
    body["device_name"] = text(kDeviceName);
    auto awaited2 = runRequest<SignInResult>(
        call(ApiRequest::post(u"orvex-api/auth/google.php"_s, std::move(body))), &SignInResult::fromJson);
    co_return co_await awaited2;
}

QCoro::Task<CommandResult> Repository::signOut()
{
    // The request has no fields but still posts a JSON object. Nothing in the reply is handed to
    // the caller as data, so no parser is given.
    auto awaited3 = runCommand(call(ApiRequest::post(u"orvex-api/auth/logout.php"_s, JsonObject())));
    co_return co_await awaited3;
}

QCoro::Task<ApiResult<JsonObject>> Repository::registerPushToken(QString appVersion, QString buildNumber, QString token)
{
    JsonObject body;
    body["token"] = text(token);
    body["platform"] = "android";
    body["op"] = "add";
    // An empty version or build number is left out of the body, so the backend sees no key rather
    // than an empty text.
    if (!appVersion.isEmpty())
        body["app_version"] = text(appVersion);
    if (!buildNumber.isEmpty())
        body["build_number"] = text(buildNumber);
    // The parser returns the reply's object as it came; reading its fields is left to the caller.
    auto awaited4
        = runRequest<JsonObject>(call(ApiRequest::post(u"orvex-api/devices/register_fcm.php"_s, std::move(body))),
            [](const JsonObject& data) { return data; });
    co_return co_await awaited4;
}

// Posts to the endpoint that registerPushToken uses, with "remove" in the op field in place of
// "add". The token alone names the registration: no platform, version or build goes along.
QCoro::Task<ApiResult<JsonObject>> Repository::unregisterPushToken(QString token)
{
    JsonObject body;
    body["token"] = text(token);
    body["op"] = "remove";
    auto awaited5
        = runRequest<JsonObject>(call(ApiRequest::post(u"orvex-api/devices/register_fcm.php"_s, std::move(body))),
            [](const JsonObject& data) { return data; });
    co_return co_await awaited5;
}

QCoro::Task<ApiResult<QList<Announcement>>> Repository::announcements(QString system)
{
    auto awaited6 = runRequest<QList<Announcement>>(
        call(ApiRequest::get(u"orvex-api/admin/announcements.php"_s, {{u"system"_s, system}})),
        [](const JsonObject& data) {
            // arrayIfAny can give a null pointer, so its result is handed on as it is and not
            // dereferenced here.
            return readObjectList<Announcement>(arrayIfAny(data, "items"), &Announcement::fromJson);
        });
    co_return co_await awaited6;
}

QCoro::Task<CommandResult> Repository::dismissAnnouncement(qint64 id)
{
    // Dismissing uses the path that lists the announcements, but as a POST with form fields
    // instead of JSON. Form values are text, so id 42 goes out as "42".
    MultipartForm form;
    form.addField(u"action"_s, u"dismiss"_s);
    form.addField(u"id"_s, QString::number(id));
    auto awaited = runCommand(call(ApiRequest::postForm(u"orvex-api/admin/announcements.php"_s, std::move(form))));
    co_return co_await awaited;
}

QCoro::Task<ApiResult<PendingCollections>> Repository::fetchPendingCollections(bool all)
{
    QList<std::pair<QString, QString>> query;
    // Without `all` no status parameter is sent, which leaves the choice to the backend's default;
    // with it the query is status=all.
    if (all)
        query.append({u"status"_s, u"all"_s});
    auto awaited7 = runRequest<PendingCollections>(
        call(ApiRequest::get(u"orvex-api/collectors/pending.php"_s, query)), &PendingCollections::fromJson);
    co_return co_await awaited7;
}

// Reads with a POST, because the router id travels in the JSON body and not in the query string.
QCoro::Task<ApiResult<DebtsSnapshot>> Repository::fetchDebts(QString routerId)
{
    JsonObject body;
    body["router_id"] = text(routerId);
    auto awaited8 = runRequest<DebtsSnapshot>(
        call(ApiRequest::post(u"orvex-api/debts/list.php"_s, std::move(body))), &DebtsSnapshot::fromJson);
    co_return co_await awaited8;
}

QCoro::Task<ApiResult<QStringList>> Repository::listLocations(QString routerId)
{
    JsonObject body;
    body["router_id"] = text(routerId);
    auto awaited9 = runRequest<QStringList>(
        call(ApiRequest::post(u"orvex-api/locations/list.php"_s, std::move(body))), [](const JsonObject& data) {
            // The located set needs only the user names, the map's keys.
            QStringList names;
            // The reply is an object keyed by user name: {"u1": {...}, "u2": {...}} gives the
            // names u1 and u2, and the values are never looked at. An empty object gives an empty
            // list, which is still a success.
            for (const auto& entry : data)
                names.append(toQString(entry.key()));
            return names;
        });
    co_return co_await awaited9;
}

QCoro::Task<ApiResult<SessionUser>> Repository::updateProfile(
    QString displayName, QString username, QString lang, QString themeMode)
{
    JsonObject body;
    body["display_name"] = text(displayName);
    body["username"] = text(username);
    body["new_password"] = "";
    body["confirm_new_password"] = "";
    body["preferred_lang"] = text(lang);
    body["theme_mode"] = text(themeMode);
    auto awaited10 = runRequest<SessionUser>(
        call(ApiRequest::post(u"orvex-api/auth/profile.php"_s, std::move(body))), [](const JsonObject& data) {
            // The user may come nested under "user" or be the reply's object itself; both forms
            // end in the same SessionUser.
            const JsonObject* user = objectIfAny(data, "user");
            return SessionUser::fromJson(user ? *user : data);
        });
    co_return co_await awaited10;
}

namespace {
// Takes the preferences out of a reply. A reply without a "prefs" object counts as having no
// preferences and yields an empty object, so a caller can't tell that case from preferences that
// are stored but empty.
JsonObject prefsOf(const JsonObject& data)
{
    const JsonObject* prefs = objectIfAny(data, "prefs");
    return prefs ? *prefs : JsonObject();
}
} // namespace

QCoro::Task<ApiResult<JsonObject>> Repository::fetchUiPrefs()
{
    auto awaited11 = runRequest<JsonObject>(call(ApiRequest::get(u"orvex-api/auth/ui_prefs.php"_s)), &prefsOf);
    co_return co_await awaited11;
}

QCoro::Task<ApiResult<JsonObject>> Repository::saveUiPrefs(JsonObject prefs)
{
    JsonObject body;
    body["prefs"] = std::move(prefs);
    // This is the one POST here marked idempotent: it carries the preferences whole, not as a step
    // to apply on top of others. The caller gets back the preferences found in the reply, not the
    // object it passed in.
    auto awaited12 = runRequest<JsonObject>(
        call(ApiRequest::post(u"orvex-api/auth/ui_prefs.php"_s, std::move(body)).idempotent()), &prefsOf);
    co_return co_await awaited12;
}

QCoro::Task<ApiResult<ResellerDashboard>> Repository::fetchResellerDashboard(QString routerId)
{
    auto awaited13 = runRequest<ResellerDashboard>(
        call(ApiRequest::get(u"orvex-api/reseller/dashboard.php"_s, {{u"router_id"_s, routerId}})),
        &ResellerDashboard::fromJson);
    co_return co_await awaited13;
}

QCoro::Task<ApiResult<SubscriberView>> Repository::fetchSubscriberView(QString routerId, QString view)
{
    // Long lists are parsed in a worker, so the UI thread keeps drawing.
    const auto manyUsers = [](const JsonObject& data) {
        // Decides from the raw reply, before any subscriber is parsed. 50 users are still parsed
        // in place and 51 go to the worker; a reply without the array counts as short.
        const JsonArray* users = arrayIfAny(data, "users");
        return users && users->size() > 50;
    };
    // The same parser is given twice, so the result does not depend on where it ran. As it may run
    // in the worker, SubscriberView::fromJson must not touch UI objects.
    auto awaited14 = runRequestIsolated<SubscriberView>(
        call(ApiRequest::get(u"orvex-api/reseller/users.php"_s, {{u"router_id"_s, routerId}, {u"view"_s, view}})),
        manyUsers, &SubscriberView::fromJson, &SubscriberView::fromJson);
    co_return co_await awaited14;
}

QCoro::Task<ApiResult<WhatsAppTemplates>> Repository::whatsappTemplates(QString routerId)
{
    auto awaited15 = runRequest<WhatsAppTemplates>(
        call(ApiRequest::get(u"orvex-api/whatsapp/get_settings.php"_s, {{u"router_id"_s, routerId}})),
        &WhatsAppTemplates::fromJson);
    co_return co_await awaited15;
}

QCoro::Task<ApiResult<DeviceAlertSettings>> Repository::fetchDeviceAlertSettings()
{
    auto awaited16 = runRequest<DeviceAlertSettings>(
        call(ApiRequest::get(u"orvex-api/devices/alert_settings.php"_s)), &DeviceAlertSettings::fromJson);
    co_return co_await awaited16;
}

QCoro::Task<ApiResult<DeviceAlertSettings>> Repository::saveDeviceAlertSettings(JsonObject changes)
{
    // The caller's object is the whole body, with no wrapping key as in saveUiPrefs, so its keys
    // must be the ones the endpoint expects. The settings returned are read from the reply.
    auto awaited17 = runRequest<DeviceAlertSettings>(
        call(ApiRequest::post(u"orvex-api/devices/alert_settings.php"_s, std::move(changes))),
        &DeviceAlertSettings::fromJson);
    co_return co_await awaited17;
}

QCoro::Task<ApiResult<AccountSystemsStatus>> Repository::fetchAccountSystems()
{
    auto awaited18 = runRequest<AccountSystemsStatus>(
        call(ApiRequest::get(u"orvex-api/systems/status.php"_s)), &AccountSystemsStatus::fromJson);
    co_return co_await awaited18;
}

// --- the five debt operations that the outbox replays
// ------------------------------------------

QCoro::Task<CommandResult> Repository::markMonthPaid(
    QString routerId, QString username, QString monthKey, QString rowUsername, QString clientOpId)
{
    JsonObject body;
    body["router_id"] = text(routerId);
    body["username"] = text(username);
    body["month_key"] = text(monthKey);
    // The row's own user name is optional: it is sent only when given, next to the user name that
    // is always there.
    if (!rowUsername.isEmpty())
        body["row_username"] = text(rowUsername);
    // An empty operation id is left out here, while the other four debt operations send the key
    // whatever it holds. The id comes from the caller, so a replay can carry the one used on the
    // first try; making a new id in these methods would break that.
    if (!clientOpId.isEmpty())
        body["client_op_id"] = text(clientOpId);
    auto awaited19 = runCommand(call(ApiRequest::post(u"orvex-api/debts/mark_month_paid.php"_s, std::move(body))));
    co_return co_await awaited19;
}

// Settles one special debt, named by its id. No amount is sent, so this call can't pay a part of
// it; applyPartialPayment is the one that takes an amount.
QCoro::Task<CommandResult> Repository::markSpecialPaid(
    QString routerId, QString username, QString debtId, QString clientOpId)
{
    JsonObject body;
    body["router_id"] = text(routerId);
    body["username"] = text(username);
    body["debt_id"] = text(debtId);
    body["client_op_id"] = text(clientOpId);
    auto awaited20 = runCommand(call(ApiRequest::post(u"orvex-api/debts/mark_special_paid.php"_s, std::move(body))));
    co_return co_await awaited20;
}

QCoro::Task<CommandResult> Repository::payRemaining(
    QString routerId, QString username, QString clientOpId, std::optional<qint64> expectedFull)
{
    JsonObject body;
    body["router_id"] = text(routerId);
    body["username"] = text(username);
    body["client_op_id"] = text(clientOpId);
    // The test is for presence, not for value: an expected amount of 0 is sent as 0, and only a
    // missing one leaves the key out.
    if (expectedFull)
        body["expected_full"] = *expectedFull;
    auto awaited21 = runCommand(call(ApiRequest::post(u"orvex-api/debts/pay_remaining.php"_s, std::move(body))));
    co_return co_await awaited21;
}

QCoro::Task<ApiResult<QString>> Repository::applyPartialPayment(
    QString routerId, QString username, qint64 amountFull, QString clientOpId, QString waPhone, QString waMessage)
{
    JsonObject body;
    body["router_id"] = text(routerId);
    body["username"] = text(username);
    body["amount_full"] = amountFull;
    body["client_op_id"] = text(clientOpId);
    // The receipt needs both a phone number and a message. If either is empty, neither key is sent
    // and the payment goes out alone.
    if (!waPhone.isEmpty() && !waMessage.isEmpty()) {
        body["wa_phone"] = text(waPhone);
        body["wa_message"] = text(waMessage);
    }
    // The parsed text tells only about the receipt. Whether the payment went through is in the
    // ApiResult itself, so an empty text in a success still means that the backend accepted the
    // payment.
    auto awaited22 = runCommandParsed<QString>(
        call(ApiRequest::post(u"orvex-api/debts/apply_partial_payment.php"_s, std::move(body))),
        [](const JsonObject& data) { return textOf(member(data, "wa")); });
    co_return co_await awaited22;
}

QCoro::Task<CommandResult> Repository::addSpecialDebt(QString routerId, QString username, qint64 amountFull,
    QString note, QString displayName, QString phoneNumber, QString clientOpId)
{
    // Unlike the optional fields of markMonthPaid, the note, display name and phone number are
    // sent even when empty, so their keys are present in every request.
    JsonObject body;
    body["router_id"] = text(routerId);
    body["username"] = text(username);
    body["amount_full"] = amountFull;
    body["note"] = text(note);
    body["display_name"] = text(displayName);
    body["phone_number"] = text(phoneNumber);
    body["client_op_id"] = text(clientOpId);
    auto awaited23 = runCommand(call(ApiRequest::post(u"orvex-api/debts/add_special.php"_s, std::move(body))));
    co_return co_await awaited23;
}

} // namespace orvex
