// The own system's subscribers on the routers: reseller/dashboard, users (the views), profiles,
// user, user_status, add_user, user_update and user_action.

#include "sample_backend/routes.h"
#include "sample_backend/wire.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

// As wide as the list's default window ahead and its widest window back, so that its day chips
// narrow real rows.
constexpr int kExpiringSoonDays = 7;
// Used by inView() alone, so the lists of the dashboard and the views of users() share the same
// limits.
constexpr int kRecentlyExpiredDays = 30;

// The routers of the sample world answer flags in the three forms the backend writes: router 1
// as booleans, router 2 as the texts "1" and "0", the others as the numbers 1 and 0.
json::value flag(qint64 routerId, bool on)
{
    // The return type lets each branch keep its own JSON kind: a boolean here, text for router 2
    // and a number for the rest.
    if (routerId == 1)
        return on;
    if (routerId == 2)
        return on ? "1" : "0";
    return on ? 1 : 0;
}

// RouterOS's way of writing a duration: "2w3d4h11m9s".
QString routerDuration(qint64 seconds)
{
    QString out;
    // Weeks have no upper limit, while the smaller units are cut to what the next larger one
    // leaves. Zero parts are skipped: 2002269 seconds give "3w2d4h11m9s" and exactly one day gives
    // "1d0s".
    const qint64 weeks = seconds / (7 * 86400);
    const qint64 days = seconds / 86400 % 7;
    const qint64 hours = seconds / 3600 % 24;
    const qint64 minutes = seconds / 60 % 60;
    if (weeks)
        out += QString::number(weeks) + u'w';
    if (days)
        out += QString::number(days) + u'd';
    if (hours)
        out += QString::number(hours) + u'h';
    if (minutes)
        out += QString::number(minutes) + u'm';
    // The seconds are written even when zero, so the text is never empty; 0 gives "0s".
    return out + QString::number(seconds % 60) + u's';
}

// "up-" stands for no expiry. updateUser() reads a text with this start the same way, so a client
// can send back what it was given.
QString expiryText(const Subscriber& s)
{
    return s.expiry.isValid() ? stamp(s.expiry) : u"up-"_s;
}

// One row of the users view. The caller passes the time, so the rows of one reply are judged by
// the same moment.
json::object subscriberJson(const Subscriber& s, const QDateTime& now)
{
    const bool expired = s.isExpired(now);
    const bool online = s.isOnlineAt(now);
    const qint64 r = s.routerId;
    json::object o;
    o["id"] = text(s.id);
    o["username"] = text(s.username);
    o["subscriber_name"] = text(s.name);
    o["phone"] = text(s.phone);
    // The profile in force at this moment, which may differ from the plan itself; the two
    // base_profile fields below always carry the plan.
    o["profile"] = text(s.profileAt(now));
    o["disabled"] = flag(r, s.disabled);
    o["comment"] = text(s.comment);
    o["expiration_date"] = text(expiryText(s));
    o["base_profile_tag"] = text(s.plan.toLower());
    o["base_profile_name"] = text(s.plan);
    o["is_manually_disabled"] = flag(r, s.manuallyDisabled);
    // Set only when the expiry is more than a day past. Someone who ran out 20 hours ago is
    // expired but not truly expired.
    o["is_truly_expired"] = flag(r, expired && s.expiry < now.addDays(-1));
    o["service"] = "pppoe";
    o["caller_id"] = text(s.callerId);
    // Expiry outranks the switch: a disabled subscriber whose time has run out is reported as
    // expired.
    o["status"] = expired ? "expired" : s.disabled ? "disabled" : "active";
    o["is_online"] = flag(r, online);
    o["is_expired"] = flag(r, expired);
    // The record may still hold an address and uptime from an earlier session, so both are blanked
    // unless he is online now.
    o["active_address"] = text(online ? s.address : QString());
    o["active_uptime"] = text(online ? routerDuration(s.uptimeSeconds) : QString());
    o["last_logged_out"] = text(s.lastLoggedOut);
    o["user_note"] = text(s.note);
    return o;
}

// viewNamed() turns the request's text into one of these and inView() decides who belongs to it. A
// new view needs an entry in both.
enum class View {
    users,
    allExceptExpired,
    totalActive,
    online,
    offline,
    expiringSoon,
    recentlyExpired,
    expired,
    disabledActive
};

// Names must match exactly, including case. An unknown one gives nullopt, which users() answers
// with a refusal rather than an unfiltered list. The table is built once, at the first call.
std::optional<View> viewNamed(const QString& name)
{
    static const QHash<QString, View> kViews{
        {u"users"_s, View::users},
        {u"all_except_expired"_s, View::allExceptExpired},
        {u"total_active"_s, View::totalActive},
        {u"online"_s, View::online},
        {u"offline"_s, View::offline},
        {u"expiring_soon"_s, View::expiringSoon},
        {u"recently_expired"_s, View::recentlyExpired},
        {u"expired"_s, View::expired},
        {u"disabled_active_subscription"_s, View::disabledActive},
    };
    const auto it = kViews.constFind(name);
    return it == kViews.cend() ? std::nullopt : std::optional<View>(*it);
}

// Each case looks at one subscriber at one moment. Views overlap: someone with three days left is
// in expiring_soon and also in all_except_expired.
bool inView(View view, const Subscriber& s, const QDateTime& now)
{
    const bool expired = s.isExpired(now);
    switch (view) {
    case View::users:
        return true;
    case View::allExceptExpired:
        return !expired;
    case View::totalActive:
        return !expired && !World::isFreePlan(s.plan);
    case View::online:
        return s.isOnlineAt(now);
    case View::offline:
        // Expired subscribers are left out, so this is not simply the opposite of online.
        return !expired && !s.isOnlineAt(now);
    case View::expiringSoon:
        // Validity is tested first because a subscriber without an expiry has no date to compare.
        // With the limit of 7 days, one who runs out in exactly a week is still included.
        return s.expiry.isValid() && !expired && s.expiry <= now.addDays(kExpiringSoonDays);
    case View::recentlyExpired:
        return expired && s.expiry >= now.addDays(-kRecentlyExpiredDays);
    case View::expired:
        return expired;
    case View::disabledActive:
        return s.disabled && !expired;
    }
    // Not reached for the views named above, each of which returns in its case.
    return false;
}

Reply users(const Call& call)
{
    // Comes first because call.router() is dereferenced further down, here and in the other
    // handlers of this kind.
    if (auto refused = call.refuseRouter())
        return *refused;
    const QString name = call.text(u"view").trimmed();
    // No view name means the full list, and the reply then names the view "users".
    const std::optional<View> view = viewNamed(name.isEmpty() ? u"users"_s : name);
    if (!view)
        return Reply::unprocessable(u"Unknown view: "_s + name);
    const qint64 routerId = call.router()->id;
    const QDateTime now = call.world.now();
    json::array list;
    call.world.forEachSubscriber(routerId, [&](const Subscriber& s) {
        if (inView(*view, s, now))
            list.emplace_back(subscriberJson(s, now));
    });
    json::object data;
    data["view"] = text(name.isEmpty() ? u"users"_s : name);
    // The second router counts in text, as some backends do.
    if (routerId == 2)
        data["total"] = jsonText(QString::number(list.size()));
    else
        data["total"] = list.size();
    // The rows are moved out here, so the total has to be read before this line.
    data["users"] = std::move(list);
    return Reply::success(std::move(data));
}

// A shorter row for the two lists of the dashboard. The name goes out as display_name here, but as
// subscriber_name in the rows of users().
json::object expiringJson(const Subscriber& s, const QDateTime& now)
{
    json::object o;
    o["id"] = text(s.id);
    o["username"] = text(s.username);
    o["display_name"] = text(s.name);
    o["profile"] = text(s.profileAt(now));
    o["expiration_date"] = text(expiryText(s));
    return o;
}

// The same fixed table for each router. It covers a port that is not running and one that is
// disabled, and it contains the interfaces that routers 1 and 2 are set to monitor.
json::array interfacesJson(const Router& r)
{
    struct Interface
    {
        const char* name;
        const char* type;
        bool running;
        bool disabled;
    };
    static constexpr Interface kInterfaces[] = {
        {"ether1", "ether", true, false},
        {"ether2", "ether", true, false},
        {"ether3", "ether", false, false},
        {"sfp-sfpplus1", "ether", true, false},
        {"bridge-lan", "bridge", true, false},
        {"wlan1", "wlan", false, true},
    };
    json::array list;
    for (const Interface& i : kInterfaces) {
        json::object o;
        o["name"] = i.name;
        o["type"] = i.type;
        // The second router writes "running" as text.
        if (r.id == 2)
            o["running"] = i.running ? "true" : "false";
        else
            o["running"] = i.running;
        // Stays a boolean on router 2 too; only "running" changes its form there.
        o["disabled"] = i.disabled;
        list.emplace_back(std::move(o));
    }
    return list;
}

// Counts the router's subscribers in one pass and gathers the two expiry lists on the way, then
// builds the reply. Nothing in the world is changed, so the pointers collected stay good to the
// end.
Reply dashboard(const Call& call)
{
    if (auto refused = call.refuseRouter())
        return *refused;
    const Router& r = *call.router();
    const QDateTime now = call.world.now();
    qint64 total = 0, active = 0, paying = 0, online = 0, offline = 0, expired = 0;
    QList<const Subscriber*> soon, lately;
    call.world.forEachSubscriber(r.id, [&](const Subscriber& s) {
        ++total;
        if (s.isExpired(now)) {
            ++expired;
        } else {
            // Counts those who have not expired, disabled ones included. Each of them is then
            // counted as either online or offline, so these two add up to the number sent as
            // all_except_expired.
            ++active;
            paying += World::isFreePlan(s.plan) ? 0 : 1;
            (s.isOnlineAt(now) ? online : offline) += 1;
        }
        if (inView(View::expiringSoon, s, now))
            soon.append(&s);
        if (inView(View::recentlyExpired, s, now))
            lately.append(&s);
    });
    // The nearest expiry comes first here, and in the next list the most recent one. Sorting has
    // to precede the cut to 50 rows, or the cut would drop the wrong ones.
    std::stable_sort(soon.begin(), soon.end(), [](auto* a, auto* b) { return a->expiry < b->expiry; });
    std::stable_sort(lately.begin(), lately.end(), [](auto* a, auto* b) { return a->expiry > b->expiry; });

    json::object router;
    router["id"] = r.id;
    router["name"] = text(r.name);
    router["ip_address"] = text(r.ipAddress);
    router["monitor_interface"] = text(r.monitorInterface);

    json::object system;
    system["uptime"] = text(routerDuration(r.uptimeSeconds));
    // Some routers give the load with "%", some without.
    system["cpu_load"] = text(QString::number(r.cpuLoad) + (r.id == 2 ? QString() : u"%"_s));
    system["mikrotik_datetime"] = text(stamp(now));
    system["board_name"] = text(r.boardName);
    system["version"] = text(r.version);

    json::object stats;
    // Router 2 sends its counts as text, as it does for the total in users(). The ratio below
    // bypasses this and is a number on each router.
    const auto count = [&](const char* key, qint64 value) {
        if (r.id == 2)
            stats[key] = jsonText(QString::number(value));
        else
            stats[key] = value;
    };
    count("total", total);
    count("all_except_expired", active);
    count("total_active", paying);
    count("online", online);
    count("offline", offline);
    count("expired", expired);
    // Measured against those not expired, with 0 when there are none, which avoids dividing by
    // zero: 30 online of 40 gives 0.75.
    stats["online_ratio"] = active ? double(online) / double(active) : 0.0;

    // Limits what is sent, not what is counted. Taking 50 from a shorter list simply gives the
    // whole of it.
    constexpr int kListed = 50;
    json::array soonList, latelyList;
    for (const Subscriber* s : soon.mid(0, kListed))
        soonList.emplace_back(expiringJson(*s, now));
    for (const Subscriber* s : lately.mid(0, kListed))
        latelyList.emplace_back(expiringJson(*s, now));

    json::object data;
    data["router"] = std::move(router);
    data["system"] = std::move(system);
    data["stats"] = std::move(stats);
    data["expiring_soon"] = std::move(soonList);
    data["recently_expired"] = std::move(latelyList);
    data["interfaces"] = interfacesJson(r);
    return Reply::success(std::move(data));
}

// The names a router offers, "default" first and "expired" last. The loop skips "default" so that
// it does not appear twice. For router 3 the seeded gaps, Turbo and Business, are missing.
QStringList profilesOf(const Router& r)
{
    QStringList list{u"default"_s};
    for (const QString& plan : World::planNames()) {
        if (plan != u"default" && !r.missingProfiles.contains(plan))
            list.append(plan);
    }
    // Listed because the router has it, but it cannot be chosen as a plan: addUser(), updateUser()
    // and userAction() each refuse it by name besides checking this list.
    list.append(u"expired"_s);
    return list;
}

json::array profilesJson(const Router& r)
{
    json::array list;
    for (const QString& p : profilesOf(r))
        list.emplace_back(jsonText(p));
    return list;
}

Reply profiles(const Call& call)
{
    if (auto refused = call.refuseRouter())
        return *refused;
    json::object data;
    data["profiles"] = profilesJson(*call.router());
    return Reply::success(std::move(data));
}

// The full record for the details and for the reply after saving. It carries the password, which
// the list rows do not, and calls the phone phone_number, the name that addUser() and updateUser()
// read.
json::object recordJson(const Subscriber& s, const QDateTime& now)
{
    const bool online = s.isOnlineAt(now);
    json::object o;
    o["id"] = text(s.id);
    o["username"] = text(s.username);
    o["password"] = text(s.password);
    o["profile"] = text(s.profileAt(now));
    o["disabled"] = flag(s.routerId, s.disabled);
    o["subscriber_name"] = text(s.name);
    o["phone_number"] = text(s.phone);
    o["user_note"] = text(s.note);
    o["expiration_date"] = text(expiryText(s));
    o["is_online"] = flag(s.routerId, online);
    o["service"] = "pppoe";
    o["caller_id"] = text(s.callerId);
    o["comment"] = text(s.comment);
    o["base_profile_tag"] = text(s.plan.toLower());
    o["active_address"] = text(online ? s.address : QString());
    o["active_uptime"] = text(online ? routerDuration(s.uptimeSeconds) : QString());
    return o;
}

// The subscriber named by "id" (or, without one, "username") on the caller's router.
Subscriber* subscriberRecordOf(const Call& call)
{
    // The result points into the world's own data, so changes through it last, and it must not be
    // used once that subscriber is removed. Null means no router or no such subscriber.
    Router* r = call.router();
    if (!r)
        return nullptr;
    const QString id = call.text(u"id").trimmed();
    // A given id settles the search: if it is unknown there is no second try by name. updateUser()
    // relies on this, as its "username" is the new name; changing to a different name therefore
    // needs the id.
    if (!id.isEmpty())
        return call.world.subscriberById(r->id, id);
    return call.world.subscriber(r->id, call.text(u"username").trimmed());
}

Reply userDetails(const Call& call)
{
    if (auto refused = call.refuseRouter())
        return *refused;
    Subscriber* s = subscriberRecordOf(call);
    if (!s)
        return Reply::notFound(u"Subscriber not found."_s);
    const QDateTime now = call.world.now();
    json::object data;
    data["user"] = recordJson(*s, now);
    data["profiles"] = profilesJson(*call.router());
    data["mikrotik_datetime"] = text(stamp(now));
    return Reply::success(std::move(data));
}

// Being offline is a normal answer here, with status "offline", empty texts and zero rates. Only
// an unknown subscriber is reported as not found.
Reply userStatus(const Call& call)
{
    if (auto refused = call.refuseRouter())
        return *refused;
    Subscriber* s = subscriberRecordOf(call);
    if (!s)
        return Reply::notFound(u"Subscriber not found."_s);
    const QDateTime now = call.world.now();
    const bool online = s->isOnlineAt(now);
    // Live rates wander with the clock, so a polling panel sees them move.
    const qint64 tick = now.toSecsSinceEpoch() % 17;
    json::object session;
    session["address"] = text(online ? s->address : QString());
    session["caller_id"] = text(s->callerId);
    session["uptime"] = text(online ? routerDuration(s->uptimeSeconds) : QString());
    // The tick runs from 0 to 16 and starts over, so the download rate moves between 2000000 and
    // 7600000; a tick of 5 gives 3750000.
    session["rx_rate_bps"] = online ? 2'000'000 + tick * 350'000 : 0;
    session["tx_rate_bps"] = online ? 300'000 + tick * 41'000 : 0;
    // The totals follow from the uptime at a fixed average, not from the rates above: one hour
    // online gives 648000000 bytes received.
    session["session_rx_bytes"] = online ? double(s->uptimeSeconds) * 180'000.0 : 0.0;
    session["session_tx_bytes"] = online ? double(s->uptimeSeconds) * 21'000.0 : 0.0;
    session["last_logged_out"] = text(s->lastLoggedOut);
    session["last_disconnect_reason"] = text(s->lastDisconnectReason);
    json::object data;
    data["status"] = online ? "online" : "offline";
    data["data"] = std::move(session);
    return Reply::success(std::move(data));
}

// The first month of a new or renewed subscription, owed until it is marked paid.
json::object chargeMonth(World& world, const Subscriber& s, const QDateTime& activated)
{
    // Books one month at the plan's price and returns what a payment dialog needs. A plan without
    // a price books nothing and gives an empty object, which both callers check before adding it
    // to their reply.
    const qint64 price = World::planPrice(s.plan);
    json::object modal;
    if (price <= 0)
        return modal;
    Debtor& d = world.debtorFor(s.routerId, s.username);
    DebtItem item;
    item.type = u"monthly"_s;
    // Same prefix and counter as the months made in seedDebts(), so new items continue that
    // numbering.
    item.id = u"m"_s + QString::number(world.nextId("item"));
    // The month is that of the activation day, even when the paid period starts later because the
    // old one was still running.
    item.monthKey = monthKeyOf(activated.date());
    item.amountFull = price;
    item.dateAdded = stamp(activated);
    item.activationDate = stamp(activated);
    item.rowUsername = s.username;
    item.plan = s.plan;
    d.items.append(item);
    modal["username"] = text(s.username);
    modal["month_key"] = text(item.monthKey);
    modal["router_id"] = s.routerId;
    modal["name"] = text(s.name.isEmpty() ? s.username : s.name);
    // Read from the subscriber, so callers have to set the new expiry before they call this.
    modal["expiration"] = text(stamp(s.expiry));
    // Divided as a double so that part thousands survive: 35000 becomes "35" and 12500 becomes
    // "12.5".
    modal["price"] = text(QString::number(double(price) / 1000.0)); // thousands of dinars
    modal["is_discounted"] = false;
    return modal;
}

// Gives a place only when both coordinates can be read and lie within range, limits included. A
// missing or unreadable one means no place, not an error, so addUser() still goes through.
std::optional<Location> locationOf(const Call& call)
{
    bool okLat = false, okLng = false;
    const double lat = call.text(u"latitude").toDouble(&okLat);
    const double lng = call.text(u"longitude").toDouble(&okLng);
    if (!okLat || !okLng || lat < -90 || lat > 90 || lng < -180 || lng > 180)
        return std::nullopt;
    Location l;
    l.latitude = lat;
    l.longitude = lng;
    // An accuracy that is missing or unreadable becomes 0; only the coordinates decide whether
    // there is a place.
    l.accuracy = call.text(u"accuracy_m").toDouble();
    l.landmark = call.text(u"landmark").trimmed();
    l.source = call.text(u"location_source").trimmed();
    l.updatedAt = stamp(call.world.now());
    return l;
}

// Checks the router, the permission and then the fields, and touches the world only after the last
// check, so a refused request leaves no trace and uses up no id.
Reply addUser(const Call& call)
{
    if (auto refused = call.refuseRouter())
        return *refused;
    if (auto refused = call.refuseUnless(u"add_subscriber"_s))
        return *refused;
    const Router& r = *call.router();
    Subscriber s;
    s.routerId = r.id;
    s.username = call.text(u"username").trimmed();
    s.password = call.text(u"password");
    s.plan = call.text(u"profile").trimmed();
    const QString type = call.text(u"user_type").trimmed();
    if (s.username.isEmpty())
        return Reply::missingField(u"username"_s);
    // Blanks at either end were trimmed above, so this concerns those inside the name. The
    // password is not trimmed and may contain them.
    if (s.username.contains(u' '))
        return Reply::unprocessable(u"The user name cannot contain blanks."_s);
    if (s.password.isEmpty())
        return Reply::missingField(u"password"_s);
    if (s.plan.isEmpty() || s.plan == u"expired" || !profilesOf(r).contains(s.plan))
        return Reply::unprocessable(u"Unknown profile."_s);
    if (type != u"test" && type != u"monthly")
        return Reply::unprocessable(u"The user type must be \"test\" or \"monthly\"."_s);
    // Names are unique per router, so the same one may exist on another router.
    if (call.world.subscriber(r.id, s.username))
        return Reply::unprocessable(u"This user name is taken on the router."_s);
    // The offset lifts new ids above the seeded ones, which are plain running numbers: a counter
    // value of 601 gives "*1259".
    s.id = u'*' + QString::number(call.world.nextId("subscriber") + 0x1000, 16).toUpper();
    s.name = call.text(u"subscriber_name").trimmed();
    s.phone = call.text(u"phone_number").trimmed();
    s.note = call.text(u"user_note").trimmed();
    const QDateTime now = call.world.now();
    // A test account runs for one day, a monthly one for a calendar month. A free plan gets no
    // expiry whichever type was asked for.
    if (!World::isFreePlan(s.plan))
        s.expiry = type == u"test" ? now.addDays(1) : now.addMonths(1);
    s.location = locationOf(call);
    Subscriber& added = call.world.addSubscriber(s);

    json::object data;
    data["id"] = text(added.id);
    data["username"] = text(added.username);
    data["expiration_date"] = text(expiryText(added));
    if (added.location) {
        json::object place;
        place["latitude"] = added.location->latitude;
        place["longitude"] = added.location->longitude;
        data["location"] = std::move(place);
    } else {
        // The key is always sent, with null when there is no place.
        data["location"] = nullptr;
    }
    // Test accounts are not charged. For a plan without a price the modal is empty and its key is
    // left out of the reply.
    if (type == u"monthly") {
        json::object modal = chargeMonth(call.world, added, now);
        if (!modal.empty())
            data["payment_modal_data"] = std::move(modal);
    }
    return Reply::success(std::move(data), u"Subscriber added."_s);
}

// Saves the whole form at once. The checks come before the first change, so a refused request
// leaves the subscriber as he was.
Reply updateUser(const Call& call)
{
    if (auto refused = call.refuseRouter())
        return *refused;
    if (auto refused = call.refuseUnless(u"edit_subscriber"_s))
        return *refused;
    Subscriber* s = subscriberRecordOf(call);
    if (!s)
        return Reply::notFound(u"Subscriber not found."_s);
    const Router& r = *call.router();
    const QString username = call.text(u"username").trimmed();
    const QString profile = call.text(u"profile").trimmed();
    const QString expiration = call.text(u"expiration_date").trimmed();
    if (username.isEmpty())
        return Reply::missingField(u"username"_s);
    // A change of letter case only skips this check, so that a subscriber cannot be refused
    // because of his own name.
    if (username.compare(s->username, Qt::CaseInsensitive) != 0 && call.world.subscriber(r.id, username))
        return Reply::unprocessable(u"This user name is taken on the router."_s);
    if (!profile.isEmpty() && (profile == u"expired" || !profilesOf(r).contains(profile)))
        return Reply::unprocessable(u"Unknown profile."_s);
    // Stays invalid when the request sends no date or one that starts with "up-", and the
    // assignment below then removes the expiry. A client that wants to keep the date has to send
    // it back.
    QDateTime expiry;
    if (!expiration.isEmpty() && !expiration.startsWith(u"up-", Qt::CaseInsensitive)) {
        expiry = QDateTime::fromString(expiration, u"yyyy-MM-dd HH:mm:ss"_s);
        if (!expiry.isValid())
            return Reply::unprocessable(u"The expiration date must read yyyy-MM-dd HH:mm:ss."_s);
    }
    if (username != s->username) {
        // A renamed secret is a new entry of the router's table.
        Subscriber renamed = *s;
        renamed.username = username;
        // Ends the life of what `s` points to, which is why the copy is made before this and `s`
        // is pointed at the new entry right after. The changes below then reach the renamed
        // subscriber.
        call.world.removeSubscriber(*s);
        s = &call.world.addSubscriber(renamed);
    }
    // An empty profile or password keeps the old one, unlike the fields that follow.
    if (!profile.isEmpty())
        s->plan = profile;
    if (!call.text(u"password").isEmpty())
        s->password = call.text(u"password");
    // Name, phone and note are written as they come, so one left out of the request is cleared.
    s->name = call.text(u"subscriber_name").trimmed();
    s->phone = call.text(u"phone_number").trimmed();
    s->note = call.text(u"user_note").trimmed();
    s->expiry = expiry;
    if (call.text(u"disconnect") == u"true")
        s->online = false;
    json::object data;
    data["user"] = recordJson(*s, call.world.now());
    return Reply::success(std::move(data), u"Subscriber saved."_s);
}

// Finds the subscriber, checks the action and its permission, then runs one branch. Each branch
// but the last falls through to the common reply with the new expiry.
Reply userAction(const Call& call)
{
    if (auto refused = call.refuseRouter())
        return *refused;
    Subscriber* s = subscriberRecordOf(call);
    if (!s)
        return Reply::notFound(u"Subscriber not found."_s);
    const QString action = call.text(u"action").trimmed();
    // Lists the known actions and the right each one needs; extending asks for the same right as
    // activating. An action added here also needs a branch of its own below, because the final
    // else deletes.
    static const QHash<QString, QString> kPermissionOf{
        {u"activate"_s, u"activate"_s},
        {u"extend"_s, u"activate"_s},
        {u"kick"_s, u"toggle_subscriber"_s},
        {u"disable"_s, u"toggle_subscriber"_s},
        {u"enable"_s, u"toggle_subscriber"_s},
        {u"delete"_s, u"delete_subscriber"_s},
    };
    if (!kPermissionOf.contains(action))
        return Reply::unprocessable(u"Unknown action: "_s + action);
    if (auto refused = call.refuseUnless(kPermissionOf.value(action)))
        return *refused;
    const QDateTime now = call.world.now();
    json::object data;
    data["action"] = text(action);
    // Copied into the reply now, because after a deletion the record can no longer be read.
    data["username"] = text(s->username);
    QString message;
    if (action == u"activate") {
        const QString profile = call.text(u"profile").trimmed();
        if (!profile.isEmpty()) {
            if (profile == u"expired" || !profilesOf(*call.router()).contains(profile))
                return Reply::unprocessable(u"Unknown profile."_s);
            s->plan = profile;
        }
        if (World::isFreePlan(s->plan)) {
            s->expiry = QDateTime();
        } else {
            // Time left is kept: activated on 10 May, a subscription running to 20 May moves to 20
            // June, while one already expired, or without a date, runs to 10 June.
            const QDateTime from = s->isExpired(now) || !s->expiry.isValid() ? now : s->expiry;
            s->expiry = from.addMonths(1);
        }
        s->disabled = false;
        s->manuallyDisabled = false;
        // Comes after the expiry is set, as the modal shows the new date. Each activation books
        // another month, even when the last is unpaid.
        json::object modal = chargeMonth(call.world, *s, now);
        if (!modal.empty())
            data["payment_modal_data"] = std::move(modal);
        message = u"Subscription activated."_s;
    } else if (action == u"extend") {
        // Text that is not a number gives 0 and is refused by the range check.
        const int days = call.text(u"days").toInt();
        if (days < 1 || days > 365)
            return Reply::unprocessable(u"The days must lie between 1 and 365."_s);
        if (!s->expiry.isValid())
            return Reply::unprocessable(u"This subscriber has no expiry."_s);
        // Counts from now when the time has run out, so that ten days mean ten usable days and are
        // not spent on the gap.
        s->expiry = (s->isExpired(now) ? now : s->expiry).addDays(days);
        message = u"Subscription extended."_s;
    } else if (action == u"kick") {
        // Kicking someone who is offline still succeeds, but leaves his last logout and its reason
        // untouched.
        if (s->isOnlineAt(now)) {
            s->online = false;
            s->lastLoggedOut = stamp(now);
            s->lastDisconnectReason = u"admin-reset"_s;
        }
        message = u"Session ended."_s;
    } else if (action == u"disable" || action == u"enable") {
        s->disabled = action == u"disable";
        // Both flags move together, as the list reports them separately. Enabling does not bring a
        // session back; online stays as it was.
        s->manuallyDisabled = s->disabled;
        if (s->disabled && s->online) {
            s->online = false;
            s->lastLoggedOut = stamp(now);
            s->lastDisconnectReason = u"admin-reset"_s;
        }
        message = s->disabled ? u"Subscriber disabled."_s : u"Subscriber enabled."_s;
    } else {
        // Only "delete" arrives here. The reply is sent at once, since the common ending would
        // read the expiry of a subscriber who is gone.
        call.world.removeSubscriber(*s);
        return Reply::success(std::move(data), u"Subscriber deleted."_s);
    }
    data["expiration_date"] = text(expiryText(*s));
    return Reply::success(std::move(data), message);
}

} // namespace

// Reading goes by GET, changes by POST. The table only demands a signed-in user; the router and
// the finer permissions are checked inside the handlers, so a new changing route has to call
// refuseRouter() and refuseUnless() itself.
void addSubscriberRoutes(Routes& routes)
{
    routes.get(u"orvex-api/reseller/dashboard.php"_s, Access::signedIn, dashboard);
    routes.get(u"orvex-api/reseller/users.php"_s, Access::signedIn, users);
    routes.get(u"orvex-api/reseller/profiles.php"_s, Access::signedIn, profiles);
    routes.get(u"orvex-api/reseller/user.php"_s, Access::signedIn, userDetails);
    routes.get(u"orvex-api/reseller/user_status.php"_s, Access::signedIn, userStatus);
    routes.post(u"orvex-api/reseller/add_user.php"_s, Access::signedIn, addUser);
    routes.post(u"orvex-api/reseller/user_update.php"_s, Access::signedIn, updateUser);
    routes.post(u"orvex-api/reseller/user_action.php"_s, Access::signedIn, userAction);
}

} // namespace orvex::sample
