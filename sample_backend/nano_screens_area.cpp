// The Nano screens' actions of orvex-api/reseller/nano.php: the common login, the live check, a
// subscriber's Nano IP and own setup, and the search of a Nano's address by the subscription MAC.

#include "sample_backend/nano_area.h"
#include "sample_backend/wire.h"

#include <QRegularExpression>

#include <variant>

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

bool isIpv4(const QString& text)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(u"(25[0-5]|2[0-4]\\d|1?\\d?\\d)(\\.(25[0-5]|2[0-4]\\d|1?\\d?\\d)){3}"_s));
    return pattern.match(text).hasMatch();
}

// Brings a MAC to bare lower-case hex digits so that two spellings compare equal:
// "AA:BB:CC:00:11:22" and "aabb-cc00-1122" both give "aabbcc001122". Everything else is dropped
// without a complaint, so the caller has to check the length.
QString macDigits(const QString& text)
{
    QString digits;
    for (const QChar c : text.toLower())
        if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))
            digits += c;
    return digits;
}

// Folds each UTF-16 unit into a 32-bit number by XOR and multiply; the overflow wraps, which is
// well defined for an unsigned type. findIp draws a subscriber's outcome and address from it, so
// changing the arithmetic moves every found Nano.
quint32 stableHash(const QString& text)
{
    quint32 h = 2166136261u;
    for (const QChar c : text) {
        h ^= c.unicode();
        h *= 16777619u;
    }
    return h;
}

// The account is created empty on an owner's first use, so this never fails. The reference points
// into a hash: don't keep it across a call that may add another owner's account.
NanoAccount& accountOf(const Call& call)
{
    return call.world.nano().account(call.ownerId);
}

// The subscriber named by "username" on the caller's router; none when there is none.
Subscriber* subscriberOf(const Call& call)
{
    Router* router = call.router();
    return router ? call.world.subscriber(router->id, call.text(u"username").trimmed()) : nullptr;
}

// The subscriber the call names on its router, or the refusal: the router's, the "edit_subscriber"
// right's for a change, or not found.
std::variant<const Subscriber*, Reply> namedSubscriber(const Call& call, bool edits)
{
    // The right is checked before the lookup, so a caller without it gets the same refusal whether
    // or not the name exists.
    if (auto refused = call.refuseRouter())
        return *refused;
    if (edits)
        if (auto refused = call.refuseUnless(u"edit_subscriber"_s))
            return *refused;
    if (const Subscriber* s = subscriberOf(call))
        return s;
    return Reply::notFound(u"Subscriber not found."_s);
}

// A subscriber's own setup is the manager's: a collector only reads it, whatever his rights, as a
// test with the common login would reach any address he typed.
std::variant<const Subscriber*, Reply> setupSubscriber(const Call& call, bool edits)
{
    // This stands before the shared checks, so a collector is refused even when he holds the
    // "edit_subscriber" right.
    if (call.user && call.user->isCollector())
        return Reply::forbidden(u"Only the manager changes the Nano setup."_s);
    return namedSubscriber(call, edits);
}

json::object settingsJson(const NanoAccount& account)
{
    json::object o;
    o["username"] = text(account.username);
    o["password"] = text(account.password);
    o["mode"] = text(account.mode);
    return o;
}

// The password itself stays out of the answer; "has_password" only tells the screen that one is
// stored and may be left blank on the next save.
json::object setupJson(const NanoSubscriberSetup& setup)
{
    json::object o;
    o["placement"] = text(setup.placement);
    o["nano_ip"] = text(setup.nanoIp);
    o["brand"] = text(setup.brand);
    o["own_login"] = setup.ownLogin;
    o["login_user"] = text(setup.loginUser);
    o["login_port"] = setup.loginPort;
    o["has_password"] = !setup.loginPassword.isEmpty();
    return o;
}

// The setup a save or a test sends; the password stays as it was when none is sent.
NanoSubscriberSetup setupFrom(const Call& call, const NanoSubscriberSetup* previous)
{
    // Unknown input falls back instead of failing: any placement but "router" becomes "nano", an
    // empty brand becomes "auto", and a port that is not a number becomes 0.
    NanoSubscriberSetup setup;
    setup.placement = call.text(u"placement") == u"router"_s ? u"router"_s : u"nano"_s;
    // An address sent with placement "nano" is dropped, so a non-empty nanoIp implies placement
    // "router" in a setup built here. subscriberIp relies on the empty value to fall back to the
    // saved address.
    setup.nanoIp = setup.placement == u"router"_s ? call.text(u"nano_ip").trimmed() : QString();
    setup.brand = call.text(u"brand").trimmed();
    if (setup.brand.isEmpty())
        setup.brand = u"auto"_s;
    setup.ownLogin = call.text(u"own_login") == u"1"_s;
    setup.loginUser = setup.ownLogin ? call.text(u"login_user").trimmed() : QString();
    setup.loginPort = call.text(u"login_port").toInt();
    // The old password is carried over only while the own login is on. Saving with it off stores
    // an empty user and password, so turning it on again needs both typed anew.
    if (setup.ownLogin) {
        const QString typed = call.request.text(u"login_pass");
        setup.loginPassword = !typed.isEmpty() ? typed : (previous ? previous->loginPassword : QString());
    }
    return setup;
}

// Shared by the save and the test, and to be run after setupFrom: by then a blank password field
// has been filled from the stored setup, so an empty password here means there is none at all. An
// empty result means the setup is accepted.
std::optional<Reply> refuseSetup(const NanoSubscriberSetup& setup)
{
    if (setup.placement == u"router"_s && !isIpv4(setup.nanoIp))
        return Reply::unprocessable(u"The Nano IP is not a valid address."_s);
    if (setup.ownLogin && setup.loginUser.isEmpty())
        return Reply::unprocessable(u"The device's user name is missing."_s);
    if (setup.ownLogin && setup.loginPassword.isEmpty())
        return Reply::unprocessable(u"The device's password is missing."_s);
    return std::nullopt;
}

Reply saveSettings(const Call& call)
{
    if (call.user && call.user->isCollector())
        return Reply::forbidden(u"Only the manager sets the Nano login."_s);
    // The three fields are replaced as sent; an empty password is stored as empty and not kept
    // from before, unlike in setupFrom. The makes' logins, saved addresses and setups in the
    // account are left alone.
    NanoAccount& account = accountOf(call);
    account.username = call.text(u"username").trimmed();
    account.password = call.request.text(u"password");
    account.mode = call.text(u"mode") == u"router"_s ? u"router"_s : u"nano"_s;
    return Reply::success(settingsJson(account), u"Nano login saved."_s);
}

Reply check(const Call& call)
{
    const QString ip = call.text(u"ip").trimmed();
    if (ip.isEmpty())
        return Reply::missingField(u"ip"_s);
    const NanoAccount& account = accountOf(call);
    // A missing login is a successful answer with its own status, not an error. The common user
    // name, a tplink login or a mikrotik login is each enough to go on to the reading.
    if (account.username.isEmpty() && !account.tplink.isSet() && !account.mikrotik.isSet()) {
        json::object reading;
        reading["status"] = "no_login";
        return Reply::success(std::move(reading));
    }
    json::object reading = nanoReadingJson(call.world.nano().radioAt(ip));
    reading["age"] = 0; // read just now
    return Reply::success(std::move(reading));
}

// Reading the address needs no edit right, hence the false.
Reply subscriberIp(const Call& call)
{
    auto found = namedSubscriber(call, false);
    if (const Reply* refused = std::get_if<Reply>(&found))
        return *refused;
    const Subscriber* s = std::get<const Subscriber*>(found);
    const NanoAccount& account = accountOf(call);
    const QString key = NanoWorld::subscriberKey(s->routerId, s->username);
    QString ip = account.savedIps.value(key);
    if (const auto setup = account.setups.constFind(key); setup != account.setups.cend() && !setup->nanoIp.isEmpty())
        ip = setup->nanoIp;
    json::object data;
    data["nano_ip"] = text(ip);
    return Reply::success(std::move(data));
}

Reply saveSubscriberIp(const Call& call)
{
    auto found = namedSubscriber(call, true);
    if (const Reply* refused = std::get_if<Reply>(&found))
        return *refused;
    const Subscriber* s = std::get<const Subscriber*>(found);
    QString ip = call.text(u"nano_ip").trimmed();
    ip.remove(QRegularExpression(u"^https?://"_s, QRegularExpression::CaseInsensitiveOption));
    if (!isIpv4(ip))
        return Reply::unprocessable(u"The Nano IP is not a valid address."_s);
    // Only the saved address changes; a setup that has its own address still takes precedence in
    // subscriberIp.
    accountOf(call).savedIps.insert(NanoWorld::subscriberKey(s->routerId, s->username), ip);
    json::object data;
    data["nano_ip"] = text(ip);
    return Reply::success(std::move(data), u"Nano IP saved."_s);
}

Reply saveSubscriberConfig(const Call& call)
{
    auto found = setupSubscriber(call, true);
    if (const Reply* refused = std::get_if<Reply>(&found))
        return *refused;
    const Subscriber* s = std::get<const Subscriber*>(found);
    NanoAccount& account = accountOf(call);
    const QString key = NanoWorld::subscriberKey(s->routerId, s->username);
    const auto previous = account.setups.constFind(key);
    // The pointer to the old setup is used only inside setupFrom, which copies the password out.
    // It must not be used after the insert below, which may move the hash's entries.
    const NanoSubscriberSetup setup = setupFrom(call, previous != account.setups.cend() ? &*previous : nullptr);
    // Refusing before the insert leaves the previous setup intact when the new one is bad.
    if (auto refused = refuseSetup(setup))
        return *refused;
    account.setups.insert(key, setup);
    // The address is saved a second time outside the setup, so subscriberIp still finds it after
    // deleteSubscriberConfig has removed the setup.
    if (setup.placement == u"router"_s)
        account.savedIps.insert(key, setup.nanoIp);
    json::object data;
    data["cfg"] = setupJson(setup);
    return Reply::success(std::move(data), u"Nano setup saved."_s);
}

Reply testSubscriberConfig(const Call& call)
{
    // Nothing is stored by a test, so the edit right is not asked for; collectors are still turned
    // away by setupSubscriber.
    auto found = setupSubscriber(call, false);
    if (const Reply* refused = std::get_if<Reply>(&found))
        return *refused;
    const Subscriber* s = std::get<const Subscriber*>(found);
    NanoAccount& account = accountOf(call);
    const QString key = NanoWorld::subscriberKey(s->routerId, s->username);
    const auto previous = account.setups.constFind(key);
    const NanoSubscriberSetup setup = setupFrom(call, previous != account.setups.cend() ? &*previous : nullptr);
    if (auto refused = refuseSetup(setup))
        return *refused;
    // Only a "router" setup carries an address. For "nano" the screen sends the address in
    // "current_ip", and when that is empty too the radio stays null and is reported as offline.
    const QString address = setup.placement == u"router"_s ? setup.nanoIp : call.text(u"current_ip").trimmed();
    const NanoRadio* radio = address.isEmpty() ? nullptr : call.world.nano().radioAt(address);
    json::object reading = nanoReadingJson(radio);
    reading["age"] = 0;
    json::object detected;
    if (!radio) {
        detected["brand"] = "offline";
    } else if (radio->state == u"unsupported"_s) {
        detected["brand"] = "home_router";
        detected["model"] = "Archer C6";
        detected["vendor"] = "TP-Link";
    } else {
        detected["brand"] = text(radio->brand);
        detected["model"] = text(radio->model);
    }
    // The device's own login opens a radio that refused the common one.
    if (radio && radio->state == u"auth_error"_s && setup.ownLogin && !setup.loginPassword.isEmpty()) {
        // The state is changed on a copy, so the world's radio goes on refusing the common login
        // after the test.
        NanoRadio opened = *radio;
        opened.state = u"online"_s;
        reading = nanoReadingJson(&opened);
        reading["age"] = 0;
    }
    json::object data;
    data["reading"] = std::move(reading);
    data["detected"] = std::move(detected);
    return Reply::success(std::move(data));
}

Reply deleteSubscriberConfig(const Call& call)
{
    auto found = setupSubscriber(call, true);
    if (const Reply* refused = std::get_if<Reply>(&found))
        return *refused;
    const Subscriber* s = std::get<const Subscriber*>(found);
    // Removing a setup that does not exist changes nothing and still succeeds. The address in
    // savedIps is kept.
    accountOf(call).setups.remove(NanoWorld::subscriberKey(s->routerId, s->username));
    return Reply::success({}, u"Nano setup removed."_s);
}

// The signal is text and not a number because a candidate without a reading passes "-".
json::object candidateJson(
    const QString& ip, const QString& answers, const QString& model, const QString& sector, const QString& signal)
{
    json::object c;
    c["ip"] = text(ip);
    c["signal"] = text(signal);
    c["source"] = "sector";
    c["via"] = text(sector);
    c["sector"] = text(sector);
    c["answers"] = text(answers);
    c["answers_model"] = text(model);
    c["mac"] = "";
    return c;
}

// Finds the Nano behind a subscription MAC: most are in the gathered tables, some only in a live
// read of the sectors, a few nowhere.
Reply findIp(const Call& call)
{
    if (auto refused = call.refuseRouter())
        return *refused;
    const QString q = macDigits(call.text(u"q"));
    // A full MAC has 12 hex digits; a partial one is refused rather than matched loosely.
    if (q.size() != 12)
        return Reply::unprocessable(u"A MAC address is required."_s);
    const bool live = call.text(u"live") == u"1"_s;
    const Subscriber* owner = nullptr;
    call.world.forEachSubscriber(call.router()->id, [&](const Subscriber& s) {
        // The loop goes on after a match, so the test on owner keeps the first subscriber when
        // several share the MAC.
        if (!owner && macDigits(s.callerId) == q)
            owner = &s;
    });
    // A MAC that no subscriber has, or one that is not found, still succeeds with an empty list.
    json::array candidates;
    json::object searched;
    searched["sectors"] = 12;
    searched["neighbors"] = 340;
    searched["live"] = live;
    if (owner) {
        // The user name alone decides the outcome, so repeating a search gives the same answer.
        // With kind 3 the first search finds nothing and the one with "live" set to 1 does.
        const quint32 h = stableHash(owner->username);
        const int kind = int(h % 5); // 0, 1, 2: in the tables; 3: only live; 4: nowhere
        if (kind <= 2 || (kind == 3 && live)) {
            // The last two numbers stay within 10 to 209 and 10 to 249. For h = 328195, h >> 8 is
            // 1282, which gives 82 + 10 = 92, and h >> 16 is 5, which gives 15: the address is
            // 10.77.92.15.
            const QString ip = u"10.77.%1.%2"_s.arg((h >> 8) % 200 + 10).arg((h >> 16) % 240 + 10);
            NanoWorld& nano = call.world.nano();
            // The radio is made on the first find and reused afterwards. It copies the one at the
            // subscriber's session address when there is one, else it keeps the defaults; address
            // and state are then overwritten, as the copy may be offline or refused.
            if (!nano.radioAt(ip)) {
                NanoRadio bridge;
                if (const NanoRadio* own = nano.radioAt(owner->address))
                    bridge = *own;
                bridge.ip = ip;
                bridge.state = u"online"_s;
                nano.addRadio(bridge);
            }
            // Looked up only after the possible insert, so the pointer is not one that the insert
            // has moved.
            const NanoRadio* radio = nano.radioAt(ip);
            const QString sector = radio->ssid.isEmpty() ? u"Sector-North"_s : radio->ssid;
            candidates.push_back(
                candidateJson(ip, radio->brand, radio->model, sector, QString::number(qRound(radio->signal))));
            // One kind in five also lists the subscriber's session address as a home router, so
            // the screen has two candidates to choose between.
            if (kind == 1)
                candidates.push_back(candidateJson(owner->address, u"home_router"_s, u"Archer C6"_s, sector, u"-"_s));
        }
    }
    json::object data;
    data["candidates"] = std::move(candidates);
    data["searched"] = std::move(searched);
    return Reply::success(std::move(data));
}

} // namespace

// The method is part of the lookup: an action put in the wrong table is not found under its
// method. Inserting a name twice in one table replaces the earlier handler, so names must differ
// from those addNanoReadingActions puts there.
void addNanoScreenActions(NanoActions& actions)
{
    actions.posts.insert(u"save_settings"_s, saveSettings);
    actions.posts.insert(u"check"_s, check);
    actions.gets.insert(u"subscriber_ip"_s, subscriberIp);
    actions.posts.insert(u"save_subscriber_ip"_s, saveSubscriberIp);
    actions.posts.insert(u"save_sub_cfg"_s, saveSubscriberConfig);
    actions.posts.insert(u"test_sub_cfg"_s, testSubscriberConfig);
    actions.posts.insert(u"delete_sub_cfg"_s, deleteSubscriberConfig);
    actions.posts.insert(u"find_ip"_s, findIp);
}

} // namespace orvex::sample
