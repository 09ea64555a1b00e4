/*
 * Converts subscribers and named views of them between JSON and plain structs. A view reads its
 * entries through Subscriber::fromJson and writes them through Subscriber::toJson, so a new field
 * needs a line in both of these and is then carried by views too.
 */
#include "app/subscribers/subscriber.h"

#include "app/base/json_read.h"

namespace orvex {

Subscriber Subscriber::fromJson(const JsonObject& j)
{
    Subscriber s;
    s.id = textOf(member(j, "id"));
    s.username = textOf(member(j, "username"));
    s.subscriberName = textOf(member(j, "subscriber_name"));
    s.phone = textOf(member(j, "phone"));
    s.profile = textOf(member(j, "profile"));
    // The several accepted forms of a flag end here: toJson writes a plain boolean, so a 1 that
    // was read goes out as true.
    s.disabled = isTrueLike(member(j, "disabled"));
    s.comment = textOf(member(j, "comment"));
    s.expirationDate = textOf(member(j, "expiration_date"));
    s.baseProfileTag = textOf(member(j, "base_profile_tag"));
    s.baseProfileName = textOf(member(j, "base_profile_name"));
    s.isManuallyDisabled = isTrueLike(member(j, "is_manually_disabled"));
    // Each state flag comes from its own key; none is derived from another or from the expiration
    // date.
    s.isTrulyExpired = isTrueLike(member(j, "is_truly_expired"));
    s.service = textOf(member(j, "service"));
    s.callerId = textOf(member(j, "caller_id"));
    s.status = textOf(member(j, "status"));
    s.isOnline = isTrueLike(member(j, "is_online"));
    s.isExpired = isTrueLike(member(j, "is_expired"));
    s.activeAddress = textOf(member(j, "active_address"));
    s.activeUptime = textOf(member(j, "active_uptime"));
    s.lastLoggedOut = textOf(member(j, "last_logged_out"));
    s.userNote = textOf(member(j, "user_note"));
    return s;
}

JsonObject Subscriber::toJson() const
{
    JsonObject o;
    // One slot for each key written below; adding a field should raise the number with it.
    o.reserve(21);
    setText(o, "id", id);
    setText(o, "username", username);
    setText(o, "subscriber_name", subscriberName);
    setText(o, "phone", phone);
    setText(o, "profile", profile);
    o["disabled"] = disabled;
    setText(o, "comment", comment);
    setText(o, "expiration_date", expirationDate);
    setText(o, "base_profile_tag", baseProfileTag);
    setText(o, "base_profile_name", baseProfileName);
    o["is_manually_disabled"] = isManuallyDisabled;
    o["is_truly_expired"] = isTrulyExpired;
    setText(o, "service", service);
    setText(o, "caller_id", callerId);
    setText(o, "status", status);
    o["is_online"] = isOnline;
    o["is_expired"] = isExpired;
    setText(o, "active_address", activeAddress);
    setText(o, "active_uptime", activeUptime);
    setText(o, "last_logged_out", lastLoggedOut);
    setText(o, "user_note", userNote);
    return o;
}

SubscriberView SubscriberView::fromJson(const JsonObject& j)
{
    SubscriberView v;
    v.view = textOf(member(j, "view"));
    // The total is not checked against the list: a reply with total 50 and 20 users keeps both
    // figures.
    v.total = intFromWholeOrText(member(j, "total"));
    v.users = readObjectList<Subscriber>(arrayIfAny(j, "users"), Subscriber::fromJson);
    return v;
}

JsonObject SubscriberView::toJson() const
{
    JsonObject o;
    setText(o, "view", view);
    o["total"] = total;
    JsonArray list;
    list.reserve(size_t(users.size()));
    for (const Subscriber& s : users)
        list.emplace_back(s.toJson());
    // The finished array is moved in, which spares a copy of all its entries; it must not be used
    // afterwards.
    o["users"] = std::move(list);
    return o;
}

} // namespace orvex
