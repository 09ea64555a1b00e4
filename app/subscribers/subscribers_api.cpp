/*
 * Turns each subscriber operation into one request plus a decoder for the reply's data. Reads go
 * out as GET requests with query parameters; writes go out as posted forms, and their reply object
 * is handed back as it came. Two of the reads are passed on to RoutersApi over this object's own
 * client.
 */
#include "app/subscribers/subscribers_api.h"

#include "app/base/json_read.h"
#include "app/routers/routers_api.h"

using namespace Qt::StringLiterals;

namespace orvex {

QCoro::Task<ApiResult<ResellerDashboard>> SubscribersApi::fetchResellerDashboard(const QString& routerId) const
{
    return runRequest<ResellerDashboard>(
        call(ApiRequest::get(u"orvex-api/reseller/dashboard.php"_s, {{u"router_id"_s, routerId}})),
        &ResellerDashboard::fromJson);
}

QCoro::Task<ApiResult<SubscriberView>> SubscribersApi::fetchSubscriberView(
    const QString& routerId, const QString& view) const
{
    // Long lists are parsed in a worker, so the UI thread keeps drawing.
    const auto manyUsers = [](const JsonObject& data) {
        // A list of 50 users does not count as long, one of 51 does. A reply without a `users`
        // array counts as short.
        const JsonArray* users = arrayIfAny(data, "users");
        return users && users->size() > 50;
    };
    // The decoder is given twice, so the view is built the same way whichever of the two is used.
    return runRequestIsolated<SubscriberView>(
        call(ApiRequest::get(u"orvex-api/reseller/users.php"_s, {{u"router_id"_s, routerId}, {u"view"_s, view}})),
        manyUsers, &SubscriberView::fromJson, &SubscriberView::fromJson);
}

QCoro::Task<ApiResult<QStringList>> SubscribersApi::fetchProfiles(const QString& routerId) const
{
    return runRequest<QStringList>(
        call(ApiRequest::get(u"orvex-api/reseller/profiles.php"_s, {{u"router_id"_s, routerId}})),
        [](const JsonObject& data) {
            // Data without a `profiles` array decodes to an empty list, not to a failure.
            QStringList names;
            if (const JsonArray* list = arrayIfAny(data, "profiles"))
                for (const JsonValue& p : *list)
                    names.append(textOf(&p));
            return names;
        });
}

// The two reads are the routers area's; the subscriber screens reach them through this class.
QCoro::Task<ApiResult<PppUserDetails>> SubscribersApi::fetchUserDetails(
    const QString& routerId, const QString& id, const QString& username) const
{
    return RoutersApi(client()).userDetails(routerId, id, username);
}

QCoro::Task<ApiResult<PppSessionStatus>> SubscribersApi::fetchUserStatus(
    const QString& routerId, const QString& username) const
{
    return RoutersApi(client()).userStatus(routerId, username);
}

QCoro::Task<ApiResult<JsonObject>> SubscribersApi::updateUser(const PppUserUpdate& u) const
{
    // Unlike in addUser, nothing is trimmed here: spaces around a name or phone number are sent as
    // they stand in `u`.
    MultipartForm form;
    form.addField(u"router_id"_s, u.routerId);
    form.addField(u"id"_s, u.id);
    form.addField(u"username"_s, u.username);
    form.addField(u"profile"_s, u.profile);
    form.addField(u"password"_s, u.password);
    form.addField(u"subscriber_name"_s, u.subscriberName);
    form.addField(u"phone_number"_s, u.phoneNumber);
    form.addField(u"user_note"_s, u.userNote);
    form.addField(u"expiration_date"_s, u.expirationDate);
    form.addField(u"disconnect"_s, u"false"_s);
    // The form is moved into the request, so every field has to be added before this line.
    return runRequest<JsonObject>(call(ApiRequest::postForm(u"orvex-api/reseller/user_update.php"_s, std::move(form))),
        [](const JsonObject& data) { return data; });
}

QCoro::Task<ApiResult<JsonObject>> SubscribersApi::addUser(const NewPppUser& u) const
{
    MultipartForm form;
    form.addField(u"router_id"_s, u.routerId);
    // Spaces around the username, name, phone number and note are cut, so " ali " is sent as
    // "ali". The password, profile and user type go unchanged, since a space can be part of a
    // password.
    form.addField(u"username"_s, u.username.trimmed());
    form.addField(u"password"_s, u.password);
    form.addField(u"profile"_s, u.profile);
    form.addField(u"user_type"_s, u.userType);
    form.addField(u"subscriber_name"_s, u.subscriberName.trimmed());
    form.addField(u"phone_number"_s, u.phoneNumber.trimmed());
    form.addField(u"user_note"_s, u.userNote.trimmed());
    // Without a picked place the form carries no location fields at all, rather than empty ones.
    if (u.location) {
        for (const auto& [name, value] : pickedLocationFields(*u.location, u"location_source"_s))
            form.addField(name, value);
    }
    return runRequest<JsonObject>(call(ApiRequest::postForm(u"orvex-api/reseller/add_user.php"_s, std::move(form))),
        [](const JsonObject& data) { return data; });
}

QCoro::Task<ApiResult<JsonObject>> SubscribersApi::userAction(
    const QString& routerId, const QString& id, const QString& action, const QString& profile, int days) const
{
    MultipartForm form;
    form.addField(u"router_id"_s, routerId);
    form.addField(u"id"_s, id);
    form.addField(u"action"_s, action);
    // The day count goes out with every action, so a call that leaves it at its default sends "0".
    // The profile differs: when empty, its field is left out.
    form.addField(u"days"_s, QString::number(days));
    if (!profile.isEmpty())
        form.addField(u"profile"_s, profile);
    return runRequest<JsonObject>(call(ApiRequest::postForm(u"orvex-api/reseller/user_action.php"_s, std::move(form))),
        [](const JsonObject& data) { return data; });
}

} // namespace orvex
