// The agent tools: agent/info, the one command endpoint agent/action and the backup export. The
// sample routers take the commands into AgentWorld; a compensation runs as a job of about 10 s on
// the backend's clock, and on "Tower South" it stops answering half way.

#include "sample_backend/routes.h"
#include "sample_backend/wire.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace orvex::sample {

// The first call for a router id seeds its state and later calls return that same entry, so what
// the actions change is kept. The reference points into a QHash: asking for a router not yet
// seeded inserts an entry and can move the others, so finish with one router's state before asking
// for another's.
AgentRouterState& AgentWorld::of(qint64 routerId)
{
    auto it = m_routers.find(routerId);
    if (it != m_routers.end())
        return *it;
    AgentRouterState s;
    const QStringList plans
        = routerId == 1 ? QStringList{u"Basic"_s, u"Gold"_s, u"Turbo"_s} : QStringList{u"Basic"_s, u"Gold"_s};
    // Queue ids are handed out in pairs, download first: Basic gets *1 and *2, Gold *3 and *4,
    // Turbo *5 and *6.
    int n = 1;
    for (const QString& plan : plans) {
        // The three rates derive from this one number. Gold's 25 gives 25 down, 12 up (the integer
        // half) and 50 at night; Turbo has the word Unlimited in place of an upload figure.
        const int mbps = plan == u"Basic" ? 10 : plan == u"Gold" ? 25 : 50;
        s.profiles.append({plan, true, u"*%1"_s.arg(n), u"*%1"_s.arg(n + 1), QString::number(mbps),
            plan == u"Turbo" ? u"Unlimited"_s : QString::number(mbps / 2), QString::number(mbps * 2), u"30"_s, u"5"_s});
        n += 2;
    }
    // An entry with found set to false: it has no queue ids and zero figures, yet agent/info sends
    // it in the same list as the others.
    s.profiles.append({u"Old-Promo"_s, false, {}, {}, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s});
    // Groups in all three states, and a key the program does not know.
    s.groups = {{u"youtube"_s, 3, u"on"_s}, {u"tiktok"_s, 1, u"off"_s}, {u"meta"_s, 4, u"mixed"_s},
        {u"telegram"_s, 2, u"off"_s}, {u"games"_s, 12, u"mixed"_s}, {u"pubg"_s, 2, u"on"_s}, {u"vodu"_s, 1, u"off"_s},
        {u"cinamana"_s, 1, u"off"_s}, {u"qi"_s, 1, u"on"_s}, {u"iq-s"_s, 28, u"off"_s}, {u"speed"_s, 5, u"off"_s},
        {u"netflix"_s, 2, u"on"_s}};
    // Keeps the first six groups, youtube to pubg. On these routers a switch for vodu or a later
    // key is answered with not found.
    if (routerId != 1)
        s.groups.resize(6);
    // The returned reference must be to the copy stored in the hash; s itself is gone when the
    // function ends.
    return *m_routers.insert(routerId, s);
}

namespace {

const QRegularExpression& hhmm()
{
    // Both hour digits are required: 07:30 and 23:59 match, while 7:30 and 24:00 do not. The
    // static keeps one compiled pattern for all calls.
    static const QRegularExpression kTime(u"^([01][0-9]|2[0-3]):[0-5][0-9]$"_s);
    return kTime;
}

// An invalid time stands for a subscriber without an end and becomes an empty text. The
// compensation preview sends its ends in this format and the apply compares texts made here, so
// changing the format changes what the apply accepts as a match.
QString agentExpiryText(const QDateTime& at)
{
    return at.isValid() ? at.toString(u"yyyy-MM-dd HH:mm:ss"_s) : QString();
}

// Used by both the list action and the switch action, so a switch is answered with the whole list
// in its new state.
json::object groupsJson(const AgentRouterState& s)
{
    json::array groups;
    for (const AgentRoutingGroup& g : s.groups) {
        json::object o;
        o["key"] = jsonText(g.key);
        o["count"] = g.count;
        o["state"] = jsonText(g.state);
        // A mixed group counts as enabled too; "off" is the one state that gives false.
        o["enabled"] = g.state != u"off";
        groups.push_back(std::move(o));
    }
    json::object data;
    data["groups"] = std::move(groups);
    return data;
}

Reply agentInfo(const Call& call)
{
    // The refusal has to come before the router is used, since the next step dereferences
    // call.router() without a test.
    if (auto refused = call.refuseRouter())
        return *refused;
    Router& router = *call.router();
    AgentRouterState& s = call.world.agent().of(router.id);
    json::array profiles;
    for (const AgentProfile& p : s.profiles) {
        json::object o;
        o["profile"] = jsonText(p.name);
        o["found"] = p.found;
        o["dl_id"] = jsonText(p.dlId);
        o["ul_id"] = jsonText(p.ulId);
        o["dl_rate"] = jsonText(p.dlRate);
        o["ul_rate"] = jsonText(p.ulRate);
        o["night_rate"] = jsonText(p.nightRate);
        o["day_burst"] = jsonText(p.dayBurst);
        o["night_burst"] = jsonText(p.nightBurst);
        profiles.push_back(std::move(o));
    }
    json::object settings;
    settings["percentage"] = s.percentage;
    settings["day_burst_percentage"] = s.dayBurst;
    settings["night_burst_percentage"] = s.nightBurst;
    settings["night_start_time"] = jsonText(s.nightStart);
    settings["night_end_time"] = jsonText(s.nightEnd);
    json::object speed;
    speed["profiles"] = std::move(profiles);
    speed["settings"] = std::move(settings);
    json::object nano;
    nano["nano_username"] = jsonText(s.nanoUsername);
    nano["nano_password"] = jsonText(s.nanoPassword);
    nano["nano_mode"] = jsonText(s.nanoMode);
    json::object routerJson;
    routerJson["id"] = router.id;
    routerJson["name"] = jsonText(router.name);
    routerJson["ip_address"] = jsonText(router.ipAddress);
    routerJson["identity"] = jsonText(router.name);
    routerJson["monitor_interface"] = jsonText(router.monitorInterface);
    json::object resource;
    resource["uptime"] = router.uptimeSeconds;
    resource["cpu_load"] = router.cpuLoad;
    resource["board_name"] = jsonText(router.boardName);
    resource["version"] = jsonText(router.version);
    int active = 0;
    // isOnlineAt is added as 0 or 1, so the sum is the number of subscribers online at the world's
    // clock.
    call.world.forEachSubscriber(router.id, [&](const Subscriber& sub) { active += sub.isOnlineAt(call.world.now()); });
    json::object data;
    data["speed"] = std::move(speed);
    data["nano_settings"] = std::move(nano);
    data["router"] = std::move(routerJson);
    data["resource"] = std::move(resource);
    data["mikrotik_datetime"] = jsonText(agentExpiryText(call.world.now()));
    // Stopping the service does not touch the subscribers. The flag overrides the count here: a
    // stopped router reports 0 active and 1 of 4 interfaces running, even if the loop above found
    // 50 online.
    data["active_count"] = s.stopped ? 0 : active;
    data["interfaces_running"] = s.stopped ? 1 : 4;
    data["interfaces_total"] = 4;
    data["interfaces"] = json::array{};
    return Reply::success(std::move(data));
}

// Callers must have passed refuseRouter first, as the router is dereferenced here. The texts must
// be equal to the letter; nothing is trimmed.
bool passwordAccepted(const Call& call)
{
    return call.text(u"mikrotik_password") == call.router()->apiPassword;
}

// The job as the status poll shows it, read from the clock.
json::object compensationJobJson(const Call& call, AgentCompensationJob& job)
{
    // No timer drives a job: each call works out the stage from the time since the start. A normal
    // job is queued to 0.8 s, reading to 2 s, writing to 8 s, sending messages to 10 s and then
    // done. The new ends are written by the first call that finds the job finished.
    const qint64 elapsed = job.startedAt.msecsTo(call.world.now());
    const int total = int(job.usernames.size());
    json::object o;
    o["token"] = jsonText(job.token);
    o["total"] = total;
    o["changed"] = job.changed;
    o["failed"] = 0;
    QString state;
    int done = 0;
    if (elapsed < 800) {
        state = u"queued"_s;
    } else if (elapsed < 2000) {
        state = u"reading"_s;
    } else if (elapsed < 8000) {
        // Writing takes the 6 s after the first 2. With 10 usernames, 5 s after the start the
        // share is 3000 / 6000, so 5 are done.
        const double share = double(elapsed - 2000) / 6000.0;
        done = int(total * (job.stalls ? std::min(share, 0.5) : share));
        // A stalling job reaches its half at 5 s, shows "writing" with an unmoving count until 6.5
        // s and then reports "stalled".
        state = job.stalls && elapsed >= 6500 ? u"stalled"_s : u"writing"_s;
    } else {
        done = job.stalls ? total / 2 : total;
        state = job.stalls ? u"stalled"_s : elapsed < 10000 ? u"messages"_s : u"done"_s;
    }
    // Both branches above can end in the stalled state, so the count and the error are settled
    // here for both. The half is rounded down: 5 usernames give 2.
    if (state == u"stalled") {
        done = total / 2;
        o["error"] = "stalled";
    }
    o["state"] = jsonText(state);
    o["done"] = done;
    // The message total follows the number done, so it grows while the job is writing and stays 0
    // when no messages were asked for.
    const int messages = job.sendMessage ? done : 0;
    o["msg_total"] = messages;
    // Messages go out evenly over the last 2 s: with 10 of them, 9 s after the start shows 5. In
    // the other states the count equals the total.
    o["msg_n"] = state == u"messages" ? int(messages * double(elapsed - 8000) / 2000.0) : messages;
    if (state == u"done" || state == u"stalled") {
        // Each poll after the end comes through here again. Without this flag every one of them
        // would add the compensation once more.
        if (!job.applied) {
            job.applied = true;
            // The first done usernames are extended, so a stalled job leaves its second half as it
            // was. A subscriber who has gone or has no end is passed over but still counts as
            // done.
            for (int i = 0; i < done; ++i)
                if (Subscriber* s = call.world.subscriber(call.router()->id, job.usernames[i]);
                    s && s->expiry.isValid())
                    s->expiry = s->expiry.addSecs(job.amountSeconds);
        }
        json::object msgs;
        msgs["off"] = !job.sendMessage;
        // A fifth of the messages, rounded down, is reported as waiting and the rest as queued, so
        // the two add up to done: 12 gives 10 queued and 2 waiting.
        msgs["queued"] = job.sendMessage ? done - done / 5 : 0;
        msgs["waiting"] = job.sendMessage ? done / 5 : 0;
        msgs["no_phone"] = 0;
        msgs["linked"] = true;
        json::object result;
        result["done"] = done;
        result["changed"] = job.changed;
        result["failed"] = 0;
        result["messages"] = std::move(msgs);
        o["result"] = std::move(result);
    }
    return o;
}

// Reads the subscribers and changes none of them. The old end sent for each one is the text the
// apply step expects back to detect a change made in between.
Reply compensationPreview(const Call& call, const Router& router)
{
    const QString unit = call.text(u"unit");
    const int amount = call.text(u"amount").toInt();
    // toInt gives 0 for an empty or non-numeric text, so the lower bound refuses those as well.
    // Both units share one ceiling, since 7 days are 168 hours.
    if ((unit != u"days" && unit != u"hours") || amount < 1 || amount > (unit == u"days" ? 7 : 168))
        return Reply::unprocessable(u"Invalid amount (1–7 days or 1–168 hours)."_s);
    const QDateTime now = call.world.now();
    // The amount is widened before the multiplication. 3 days give 259200 seconds.
    const qint64 seconds = qint64(amount) * (unit == u"days" ? 86400 : 3600);
    int expired = 0;
    int disabled = 0;
    int unlimited = 0;
    int crossing = 0;
    json::array items;
    call.world.forEachSubscriber(router.id, [&](const Subscriber& s) {
        // The order of the tests decides the count: a subscriber who is both disabled and expired
        // is counted as disabled alone. Those who pass all three tests become items.
        if (s.disabled) {
            ++disabled;
            return;
        }
        if (!s.expiry.isValid()) {
            ++unlimited;
            return;
        }
        if (s.isExpired(now)) {
            ++expired;
            return;
        }
        const QDateTime next = s.expiry.addSecs(seconds);
        // Comparing month numbers is enough because the shift is at most 7 days. An end on 30
        // January moved by 3 days crosses into February; one on 20 January does not.
        const bool crosses = next.date().month() != s.expiry.date().month();
        crossing += crosses;
        json::object item;
        item["username"] = jsonText(s.username);
        item["name"] = jsonText(s.name.isEmpty() ? s.username : s.name);
        item["old"] = jsonText(agentExpiryText(s.expiry));
        item["new"] = jsonText(agentExpiryText(next));
        item["crosses"] = crosses;
        items.push_back(std::move(item));
    });
    json::object skipped;
    skipped["expired"] = expired;
    skipped["disabled"] = disabled;
    skipped["unlimited"] = unlimited;
    json::object data;
    data["amount"] = amount;
    data["unit"] = jsonText(unit);
    data["amount_text"] = jsonText(unit == u"days" ? u"%1 أيام"_s.arg(amount) : u"%1 ساعات"_s.arg(amount));
    data["crossing"] = crossing;
    data["skipped"] = std::move(skipped);
    // The placeholders in braces are sent as they stand; nothing here fills them in.
    data["template"]
        = jsonText(u"عزيزي {name}، تمت إضافة {amount} تعويضاً. الانتهاء الحالي {old_end}، الجديد {new_end}."_s);
    data["items"] = std::move(items);
    return Reply::success(std::move(data));
}

// The token makes the call repeatable: a known one is answered with its job's present state and
// starts nothing. That search comes before the check for a running job, or a repeated request
// would get a 409 because of its own job.
Reply compensationApply(const Call& call, const Router& router, AgentRouterState& s)
{
    const QString token = call.text(u"token");
    for (AgentCompensationJob& job : s.jobs)
        if (job.token == token) // the same apply sent again
            return Reply::success(compensationJobJson(call, job));
    // Besides giving the state, compensationJobJson writes the new ends of a job that has finished
    // since the last poll. This loop must therefore stay ahead of the comparison below, which
    // would otherwise see ends about to move.
    for (AgentCompensationJob& job : s.jobs) {
        const QString state = QString::fromUtf8(compensationJobJson(call, job)["state"].as_string().c_str());
        if (state != u"done" && state != u"stalled")
            return Reply::failure(409, u"A compensation is already running on this router."_s);
    }
    const QString unit = call.text(u"unit");
    const int amount = call.text(u"amount").toInt();
    const QJsonObject expect = QJsonDocument::fromJson(call.text(u"expect_json").toUtf8()).object();
    AgentCompensationJob job;
    // Without a token the job is named by its place in the list: with two jobs present the next is
    // job-3. A stored token is thus not empty, and an empty one in a request matches no job.
    job.token = token.isEmpty() ? u"job-%1"_s.arg(s.jobs.size() + 1) : token;
    job.startedAt = call.world.now();
    job.amountSeconds = qint64(amount) * (unit == u"days" ? 86400 : 3600);
    job.sendMessage = call.text(u"send_message") == u"1";
    job.stalls = router.id == 3;
    // expect_json maps each username to the end the client last saw, as text. Names unknown on
    // this router are dropped and counted neither as changed nor in the total.
    for (auto it = expect.begin(); it != expect.end(); ++it) {
        const Subscriber* sub = call.world.subscriber(router.id, it.key());
        if (!sub)
            continue;
        // A subscriber renewed after the preview no longer has the expected end. He is counted as
        // changed and left out of the job, so nobody is extended from an end the operator did not
        // see.
        if (agentExpiryText(sub->expiry) != it.value().toString())
            ++job.changed;
        else
            job.usernames.append(it.key());
    }
    // The list stores a copy, so the answer is built from that copy: compensationJobJson may mark
    // the job it is given as applied.
    s.jobs.append(job);
    return Reply::success(compensationJobJson(call, s.jobs.last()), u"Compensation started."_s);
}

// With a token this finds that job, finished or not. Without one it finds the job still running,
// of which there is at most one because the apply step refuses a second. If nothing fits, job
// stays null.
Reply compensationStatus(const Call& call, AgentRouterState& s)
{
    json::object data;
    const QString token = call.text(u"token");
    data["job"] = nullptr;
    for (AgentCompensationJob& job : s.jobs) {
        // Evaluated for every job, also those not asked for, because this call is what writes the
        // new ends of a job whose time has run out.
        json::object o = compensationJobJson(call, job);
        const QString state = QString::fromUtf8(o["state"].as_string().c_str());
        // The conditional binds more loosely than the && inside it: an empty token asks for an
        // unfinished state, any other for an equal token.
        if (token.isEmpty() ? state != u"done" && state != u"stalled" : job.token == token)
            data["job"] = std::move(o);
    }
    return Reply::success(std::move(data));
}

Reply agentAction(const Call& call)
{
    if (auto refused = call.refuseRouter())
        return *refused;
    Router& router = *call.router();
    AgentRouterState& s = call.world.agent().of(router.id);
    const QString action = call.text(u"action");
    // Stop and restore change just this flag. The interface figures of agent/info and the PPPoE
    // figures of isp_outage_get_config are derived from it.
    if (action == u"emergency_stop_service") {
        s.stopped = true;
        return Reply::success({}, u"All Bridges and PPPoE servers are disabled."_s);
    }
    if (action == u"emergency_restore_service") {
        s.stopped = false;
        return Reply::success({}, u"Service restored."_s);
    }
    if (action == u"save_nano_settings") {
        const QString mode = call.text(u"nano_mode");
        // Checked before the first assignment, so a refused request leaves the user name, password
        // and mode untouched.
        if (mode != u"nano" && mode != u"router")
            return Reply::unprocessable(u"Unknown subscription mode."_s);
        s.nanoUsername = call.text(u"nano_username");
        s.nanoPassword = call.text(u"nano_password");
        s.nanoMode = mode;
        return Reply::success({}, u"Nano settings saved."_s);
    }
    if (action == u"unify_time_execute") {
        const QString target = call.text(u"target_time");
        if (!hhmm().match(target).hasMatch())
            return Reply::unprocessable(u"The time is not valid."_s);
        s.unifiedTime = target;
        return Reply::success({}, u"Expiry time set to %1."_s.arg(target));
    }
    if (action == u"verify_mikrotik_password") {
        if (!passwordAccepted(call))
            return Reply::forbidden(u"Wrong MikroTik password."_s);
        return Reply::success({}, u"Password verified."_s);
    }
    if (action == u"update_profile_queue_speeds") {
        if (!passwordAccepted(call))
            return Reply::forbidden(u"Wrong MikroTik password."_s);
        for (AgentProfile& p : s.profiles)
            if (p.name == call.text(u"profile_name")) {
                p.dlRate = call.text(u"rate").trimmed();
                // An upload rate of 0 is stored as the word Unlimited, the same form the seeded
                // Turbo profile has.
                p.ulRate = call.text(u"upload_rate") == u"0" ? u"Unlimited"_s : call.text(u"upload_rate").trimmed();
                return Reply::success({}, u"Profile %1 updated."_s.arg(p.name));
            }
        return Reply::notFound(u"No such profile on the router."_s);
    }
    if (action == u"update_night_settings") {
        if (!passwordAccepted(call))
            return Reply::forbidden(u"Wrong MikroTik password."_s);
        // toInt returns 0 both for "0" and for a text it cannot read, so each number needs its own
        // flag. "35" passes; "35%" and an empty field are refused, and then none of the five
        // settings changes.
        bool ok1 = false;
        bool ok2 = false;
        bool ok3 = false;
        const int percentage = call.text(u"percentage").toInt(&ok1);
        const int day = call.text(u"day_burst_percentage").toInt(&ok2);
        const int night = call.text(u"night_burst_percentage").toInt(&ok3);
        if (!ok1 || !ok2 || !ok3 || !hhmm().match(call.text(u"night_start_time")).hasMatch()
            || !hhmm().match(call.text(u"night_end_time")).hasMatch())
            return Reply::unprocessable(u"Night settings need whole percentages and HH:mm times."_s);
        s.percentage = percentage;
        s.dayBurst = day;
        s.nightBurst = night;
        s.nightStart = call.text(u"night_start_time");
        s.nightEnd = call.text(u"night_end_time");
        return Reply::success({}, u"Night settings saved."_s);
    }
    if (action == u"routing_switches_list")
        return Reply::success(groupsJson(s));
    if (action == u"routing_switch_set") {
        for (AgentRoutingGroup& g : s.groups)
            if (g.key == call.text(u"key")) {
                // Any value other than "1" means off. A mixed group becomes wholly on or off, and
                // no action brings the mixed state back.
                g.state = call.text(u"on") == u"1" ? u"on"_s : u"off"_s;
                return Reply::success(groupsJson(s));
            }
        return Reply::notFound(u"No routing rules for this service."_s);
    }
    if (action == u"isp_outage_get_config") {
        json::array dates;
        for (const QString& d : s.outageDates)
            dates.push_back(jsonText(d));
        json::object data;
        data["dates"] = std::move(dates);
        data["down_time"] = jsonText(s.downTime);
        data["up_time"] = jsonText(s.upTime);
        data["enabled"] = s.outageEnabled;
        data["today"] = jsonText(call.world.now().date().toString(u"yyyy-MM-dd"_s));
        data["pppoe_total"] = 3;
        data["pppoe_disabled"] = s.stopped ? 3 : 0;
        return Reply::success(std::move(data));
    }
    if (action == u"isp_outage_save_config") {
        const QJsonDocument dates = QJsonDocument::fromJson(call.text(u"dates").toUtf8());
        // An empty array is valid and clears the dates, while a text that is not JSON gives a
        // document that is no array and is refused. The dates themselves are stored as sent.
        if (!dates.isArray() || !hhmm().match(call.text(u"down_time")).hasMatch()
            || !hhmm().match(call.text(u"up_time")).hasMatch())
            return Reply::unprocessable(u"The schedule is not valid."_s);
        s.outageDates.clear();
        for (const QJsonValue& d : dates.array())
            s.outageDates.append(d.toString());
        s.downTime = call.text(u"down_time");
        s.upTime = call.text(u"up_time");
        s.outageEnabled = call.text(u"enabled") == u"1";
        return Reply::success({}, u"Outage schedule saved."_s);
    }
    if (action == u"compensation_preview")
        return compensationPreview(call, router);
    if (action == u"compensation_apply")
        return compensationApply(call, router, s);
    if (action == u"compensation_status")
        return compensationStatus(call, s);
    return Reply::badRequest(u"Unknown action."_s);
}

// One endpoint with two answers: mode=list gives the subscribers as JSON, any other mode gives the
// CSV file.
Reply agentBackup(const Call& call)
{
    if (auto refused = call.refuseRouter())
        return *refused;
    const Router& router = *call.router();
    const QDateTime now = call.world.now();
    if (call.text(u"mode") == u"list") {
        json::array subscribers;
        call.world.forEachSubscriber(router.id, [&](const Subscriber& s) {
            json::object o;
            o["name"] = jsonText(s.username);
            if (!s.name.isEmpty())
                o["label"] = jsonText(s.name);
            o["profile"] = jsonText(s.profileAt(now));
            subscribers.push_back(std::move(o));
        });
        json::object data;
        data["subscribers"] = std::move(subscribers);
        return Reply::success(std::move(data));
    }
    // Skipping empty parts makes an absent names field an empty list, which stands for all
    // subscribers. Otherwise the split would give one empty name and the filter below would let
    // nobody through.
    const QStringList names = call.text(u"names").split(u',', Qt::SkipEmptyParts);
    // Quotes a field holding a comma, a quote or a line feed and doubles the quotes inside it:
    // a,"b" becomes "a,""b""". The text is taken by value because replace edits it in place.
    const auto cell = [](QString text) {
        if (text.contains(u',') || text.contains(u'"') || text.contains(u'\n'))
            text = u'"' + text.replace(u"\""_s, u"\"\""_s) + u'"';
        return text;
    };
    QString csv = u"username,password,name,phone,profile,expiry,disabled\n"_s;
    call.world.forEachSubscriber(router.id, [&](const Subscriber& s) {
        if (!names.isEmpty() && !names.contains(s.username))
            return;
        // The order of the fields must follow the header line. The end and the flag skip cell()
        // because their fixed forms hold no comma or quote.
        csv += QStringList{cell(s.username), cell(s.password), cell(s.name), cell(s.phone), cell(s.plan),
                   agentExpiryText(s.expiry), s.disabled ? u"1"_s : u"0"_s}
                   .join(u',')
            + u'\n';
    });
    QString fileName = call.text(u"filename").trimmed();
    // Removes everything but letters, digits, dot, underscore and hyphen, so "north/tower 1"
    // becomes northtower1. If nothing is left, the default name is used; .csv is appended in both
    // cases.
    fileName.remove(QRegularExpression(u"[^A-Za-z0-9_.-]"_s));
    return Reply::fileDownload(
        csv.toUtf8(), "text/csv; charset=utf-8", (fileName.isEmpty() ? u"mikrotik_backup"_s : fileName) + u".csv"_s);
}

} // namespace

void addAgentRoutes(Routes& routes)
{
    routes.get(u"orvex-api/agent/info.php"_s, Access::manager, agentInfo);
    routes.post(u"orvex-api/agent/action.php"_s, Access::manager, agentAction);
    routes.get(u"orvex-api/agent/backup.php"_s, Access::manager, agentBackup);
}

} // namespace orvex::sample
