// The subscribers' radios ("Nano"): the readings layer of orvex-api/reseller/nano.php. The endpoint
// takes one "action" per request; the actions of the Nano screens are added beside these.

#include "sample_backend/nano_area.h"

#include "sample_backend/wire.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

// A stable hash, so that the same subscriber gets the same radio on every start.
quint32 fnv(const QString& text)
{
    // FNV-1a over the UTF-16 units of the text, not over its bytes. The product wraps at 32 bits,
    // as the algorithm intends. A change here gives the seeded subscribers other radios.
    quint32 h = 2166136261u;
    for (const QChar c : text) {
        h ^= c.unicode();
        h *= 16777619u;
    }
    return h;
}

// Puts the three low bytes of the hash behind a fixed prefix, lowest first: 0x00ABCDEF gives
// F4:92:BF:EF:CD:AB. The padding keeps two digits for values below 16.
QString macOf(quint32 h)
{
    QString mac = u"F4:92:BF"_s;
    for (int i = 0; i < 3; ++i)
        mac += u':' + QString::number((h >> (8 * i)) & 0xFF, 16).rightJustified(2, u'0').toUpper();
    return mac;
}

// One kind of radio that the seeding can deal out. The brand is more than a label: radioFor and
// identityJson compare it with "mikrotik", so its spelling counts.
struct Make
{
    const char* brand;
    const char* model;
    const char* firmware;
};
// radioFor picks with the hash modulo 4, so a row added here stays unused until that divisor
// changes too. The same holds for the sector names below.
constexpr Make kMakes[] = {
    {"airos", "NanoStation M5", "XM.ar7240.v6.3.11.33396.230425.1742"},
    {"airos", "LiteBeam 5AC Gen2", "WA.ar934x.v8.7.11.46972.220614.0420"},
    {"tplink", "CPE510", "CPE510(UN) v3.0 2.2.3 Build 20211111"},
    {"mikrotik", "SXTsq 5 ac", "RouterOS 7.12.1"},
};
constexpr const char* kSectors[] = {"Sector-North", "قطاع الجنوب", "Sector-East 5G", "برج الشمال A"};

// The radio of one subscriber, or none for the fifth of them whose radio never answers.
NanoRadio radioFor(const Subscriber& s, const QString& ip, quint32 h)
{
    // Each property comes from other bits of the one hash, which keeps the radio the same on every
    // start while its properties still vary between subscribers.
    NanoRadio r;
    r.ip = ip;
    const Make& make = kMakes[h % 4];
    r.brand = QString::fromLatin1(make.brand);
    r.model = QString::fromLatin1(make.model);
    r.firmware = QString::fromLatin1(make.firmware);
    r.mac = macOf(h);
    r.ssid = QString::fromUtf8(kSectors[(h >> 3) % 4]);
    // About one radio in three gets an access point name; the others keep an empty one.
    r.apName = (h >> 5) % 3 == 0 ? u"AP-"_s + QString::number(s.routerId) + u"-"_s + QString::number((h >> 7) % 9)
                                 : QString();
    r.age = int(30 + (h >> 9) % 1200); // some fresh, some older than ten minutes
    r.latency = int(1 + (h >> 11) % 18);
    // Out of 20 values, 3 give a weak link, 2 offline, 1 a refused login, 1 an unsupported radio,
    // 2 an unreachable one, and the remaining 11 a good link. The weak and the good case leave the
    // state as NanoRadio sets it.
    switch ((h >> 13) % 20) {
    case 10:
    case 11:
    case 12: // weak
        // Gives -76.0 to -84.9, against -52.0 to -64.9 in the good case, so the two groups do not
        // overlap.
        r.signal = -76 - double((h >> 17) % 90) / 10.0;
        r.ccq = 55 + double((h >> 19) % 15);
        r.tx = 26;
        r.rx = 13;
        r.ether = (h >> 21) % 2 ? 10 : 100;
        r.duplex = r.ether == 10 ? u"half"_s : u"full"_s;
        break;
    case 13:
    case 14:
        r.state = u"offline"_s;
        r.hasLastOk = true;
        break;
    case 15:
        r.state = u"auth_error"_s;
        // Half of these radios carry an earlier good reading, so both shapes of the answer occur.
        r.hasLastOk = (h >> 17) % 2;
        break;
    case 16:
        r.state = u"unsupported"_s;
        break;
    case 17:
    case 18:
        r.state = u"unreachable"_s;
        break;
    default: // good
        r.signal = -52 - double((h >> 17) % 130) / 10.0;
        r.ccq = 86 + double((h >> 19) % 14);
        r.ether = (h >> 21) % 5 == 0 ? 1000 : 100;
        break;
    }
    if (r.brand == u"mikrotik"_s) {
        // RouterOS gives a link capacity in place of a CCQ.
        r.capacity = r.ccq ? *r.ccq * 1.6 : 0.0;
        // Cleared after the capacity was worked out from it: a CCQ of 90 becomes a capacity of
        // 144. The JSON writers leave out whichever of the two is not set.
        r.ccq.reset();
    }
    // Whole numbers from -92 to -97. With a signal of -60 and a floor of -95 the writers report a
    // signal-to-noise ratio of 35.
    r.noiseFloor = -92 - double((h >> 23) % 6);
    return r;
}

// Says whether there is a password, but does not send it.
json::object loginJson(const NanoMakeLogin& login)
{
    json::object o;
    o["set"] = login.isSet();
    o["username"] = jsonText(login.username);
    o["port"] = login.port;
    o["has_password"] = !login.password.isEmpty();
    return o;
}

// The short identity that cached sends for each address; subscriberConfig borrows its vendor name.
// A brand that is neither MikroTik nor TP-Link counts as Ubiquiti.
json::object identityJson(const NanoRadio& radio)
{
    json::object o;
    o["b"] = jsonText(radio.brand);
    o["m"] = jsonText(radio.model);
    o["v"] = radio.brand == u"mikrotik"_s ? "MikroTik" : radio.brand == u"tplink"_s ? "TP-Link" : "Ubiquiti";
    return o;
}

// Offline and auth_error still pass: such a radio is known at the address even if it gives no
// reading now. A null pointer is allowed and gives false.
bool answersAsRadio(const NanoRadio* radio)
{
    return radio && radio->state != u"unsupported"_s && radio->state != u"unreachable"_s;
}

std::optional<QList<std::pair<QString, QString>>> addressList(const QString& text)
{
    // With an error code given, malformed text is reported through it and not thrown as an
    // exception.
    boost::system::error_code ec;
    const QByteArray utf8 = text.toUtf8();
    const json::value v = json::parse(std::string_view(utf8.constData(), size_t(utf8.size())), ec);
    if (ec || !v.is_array())
        return std::nullopt;
    QList<std::pair<QString, QString>> out;
    for (const json::value& e : v.get_array()) {
        if (!e.is_object())
            continue;
        const json::value* u = e.get_object().if_contains("u");
        const json::value* ip = e.get_object().if_contains("ip");
        const QString user = u ? scalarText(*u).trimmed() : QString();
        const QString address = ip ? scalarText(*ip).trimmed() : QString();
        if (!user.isEmpty() && !address.isEmpty())
            out.append({user, address});
    }
    return out;
}

QString stripScheme(QString address)
{
    address = address.trimmed();
    for (const QString& prefix : {u"http://"_s, u"https://"_s})
        if (address.startsWith(prefix, Qt::CaseInsensitive))
            return address.mid(prefix.size());
    return address;
}

// Reads one radio, either at an address given in the call or at the one found for a subscriber.
// The router is checked on the second way alone, because an address needs no router. Missing
// addresses and missing logins are successful replies with their own status, not errors.
Reply reading(const Call& call)
{
    NanoAccount& account = call.world.nano().account(call.ownerId);
    QString ip = stripScheme(call.text(u"ip"));
    const QString username = call.text(u"username").trimmed();
    // Becomes true just on the way through a username; a call that brings an address relies on the
    // account's logins.
    bool ownLogin = false;
    QString brand;
    if (ip.isEmpty()) {
        if (auto refused = call.refuseRouter())
            return *refused;
        Subscriber* s = call.world.subscriber(call.router()->id, username);
        if (!s)
            return Reply::notFound(u"No such subscriber."_s);
        // The same lookup that cached uses, so both look for a subscriber's radio at one address.
        ip = nanoAddressFor(call.world, call.ownerId, *s);
        const auto setup = account.setups.constFind(NanoWorld::subscriberKey(s->routerId, username));
        if (setup != account.setups.cend())
            ownLogin = setup->ownLogin;
    }
    // Reached when a known subscriber has no address at the moment, for example because he is
    // offline and nothing was saved for him.
    if (ip.isEmpty()) {
        json::object data;
        data["status"] = "no_address";
        return Reply::success(std::move(data));
    }
    // May be null for an address without a radio; nanoReadingJson turns that into the status
    // "offline".
    const NanoRadio* radio = call.world.nano().radioAt(ip);
    // One login is enough to go on, whatever the brand of the radio: the account's main user name,
    // the subscriber's own login, or that of TP-Link or MikroTik.
    if (account.username.trimmed().isEmpty() && !ownLogin && !account.tplink.isSet() && !account.mikrotik.isSet()) {
        json::object data;
        data["status"] = "no_login";
        return Reply::success(std::move(data));
    }
    json::object data = nanoReadingJson(radio);
    // Replaces the stored age that nanoReadingJson writes for an online radio, and adds an age to
    // the replies that had none.
    data["age"] = 0; // read just now
    // About one online MikroTik radio in eleven carries this reason. It hangs on the address, so
    // repeated readings of one radio agree.
    if (radio && radio->state == u"online"_s && radio->brand == u"mikrotik"_s && (fnv(ip) % 11) == 0)
        data["reason"] = "api_closed";
    return Reply::success(std::move(data));
}

// Gathers the stored readings of a whole router in one pass over its subscribers. Readings and
// identities are keyed by address; saved addresses and setups are keyed by user name, so a client
// joins the two through the address.
Reply cached(const Call& call)
{
    if (auto refused = call.refuseRouter())
        return *refused;
    const qint64 routerId = call.router()->id;
    NanoWorld& nano = call.world.nano();
    NanoAccount& account = nano.account(call.ownerId);
    json::object byIp, saved, cfg, det;
    // Fills two maps by different rules: an unreachable radio enters neither, an unsupported one
    // gets a reading but no identity, and the other states get both. Two subscribers with the same
    // address simply write the same entry again.
    const auto addRadio = [&](const QString& ip) {
        const NanoRadio* radio = nano.radioAt(ip);
        if (!radio)
            return;
        // Must outlive the string views made from it below, which point into its bytes.
        const QByteArray k = ip.toUtf8();
        if (auto shortForm = nanoShortReadingJson(*radio))
            byIp[std::string_view(k.constData(), size_t(k.size()))] = std::move(*shortForm);
        if (answersAsRadio(radio))
            det[std::string_view(k.constData(), size_t(k.size()))] = identityJson(*radio);
    };
    call.world.forEachSubscriber(routerId, [&](const Subscriber& s) {
        const QByteArray u = s.username.toUtf8();
        const std::string_view user(u.constData(), size_t(u.size()));
        const QString subKey = NanoWorld::subscriberKey(routerId, s.username);
        if (const auto ip = account.savedIps.constFind(subKey); ip != account.savedIps.cend())
            saved[user] = jsonText(*ip);
        if (const auto setup = account.setups.constFind(subKey); setup != account.setups.cend()) {
            json::object c;
            c["p"] = setup->placement == u"router"_s ? "r" : "n";
            c["ip"] = jsonText(setup->nanoIp);
            c["b"] = jsonText(setup->brand);
            c["o"] = setup->ownLogin ? 1 : 0;
            cfg[user] = std::move(c);
        }
        // Follows the order of nanoAddressFor, so the radio shown may sit at another address than
        // the saved one sent above.
        const QString address = nanoAddressFor(call.world, call.ownerId, s);
        if (!address.isEmpty())
            addRadio(address);
    });
    json::object logins;
    logins["airos"] = loginJson(account.airos);
    logins["tplink"] = loginJson(account.tplink);
    logins["mikrotik"] = loginJson(account.mikrotik);
    json::object data;
    data["by_ip"] = std::move(byIp);
    data["saved"] = std::move(saved);
    data["cfg"] = std::move(cfg);
    data["det"] = std::move(det);
    data["logins"] = std::move(logins);
    return Reply::success(std::move(data));
}

// Goes through the subscribers who are online and sorts each into exactly one of four groups, so
// ok, found, maybe and none add up to online. Nothing is saved here; that is the work of addFound.
Reply findAll(const Call& call)
{
    if (auto refused = call.refuseRouter())
        return *refused;
    const qint64 routerId = call.router()->id;
    NanoWorld& nano = call.world.nano();
    NanoAccount& account = nano.account(call.ownerId);
    // Taken once, so that all subscribers are judged by the same moment.
    const QDateTime now = call.world.now();
    json::array rows;
    int online = 0, found = 0, maybe = 0, none = 0, ok = 0;
    call.world.forEachSubscriber(routerId, [&](const Subscriber& s) {
        if (!s.isOnlineAt(now))
            return;
        ++online;
        const QString savedIp = account.savedIps.value(NanoWorld::subscriberKey(routerId, s.username));
        json::object row;
        row["u"] = jsonText(s.username);
        row["name"] = jsonText(s.name);
        row["saved_ip"] = jsonText(savedIp);
        const NanoRadio* savedRadio = savedIp.isEmpty() ? nullptr : nano.radioAt(savedIp);
        const NanoRadio* radio = nano.radioAt(s.address);
        const char* status = "none";
        const NanoRadio* shown = nullptr;
        // A saved address whose radio answers wins over the current one. If the saved one no
        // longer answers, the search falls back to the address the subscriber has now.
        if (answersAsRadio(savedRadio)) {
            status = "ok";
            shown = savedRadio;
            ++ok;
        } else if (answersAsRadio(radio)) {
            status = "found";
            shown = radio;
            ++found;
        } else if (radio && radio->state == u"unsupported"_s) {
            // Something sits at the current address but is not a radio this backend can read, so
            // it is shown as a guess.
            status = "maybe";
            shown = radio;
            ++maybe;
        } else {
            // Covers a missing radio as well as an unreachable one; the row then keeps its empty
            // texts.
            ++none;
        }
        row["status"] = status;
        row["ip"] = jsonText(shown ? shown->ip : QString());
        row["brand"] = jsonText(shown ? shown->brand : QString());
        row["model"] = jsonText(shown ? shown->model : QString());
        row["sector"] = jsonText(shown ? shown->ssid : QString());
        // The signal is filled in for an online radio alone: an offline one can be "ok" or "found"
        // and still has no signal to show.
        row["signal"]
            = jsonText(shown && shown->state == u"online"_s ? QString::number(std::lround(shown->signal)) : QString());
        rows.emplace_back(std::move(row));
    });
    json::object counts;
    counts["online"] = online;
    counts["found"] = found;
    counts["maybe"] = maybe;
    counts["none"] = none;
    counts["ok"] = ok;
    json::object data;
    data["rows"] = std::move(rows);
    data["counts"] = std::move(counts);
    data["devices"] = qint64(call.world.routersOf(call.ownerId).size());
    return Reply::success(std::move(data));
}

// Gives the stored setup, the saved address and the radio detected now. A name that matches no
// subscriber is not refused: it yields null or empty parts, as for someone without a setup.
Reply subscriberConfig(const Call& call)
{
    if (auto refused = call.refuseRouter())
        return *refused;
    const QString username = call.text(u"username").trimmed();
    if (username.isEmpty())
        return Reply::missingField(u"username"_s);
    const qint64 routerId = call.router()->id;
    NanoWorld& nano = call.world.nano();
    NanoAccount& account = nano.account(call.ownerId);
    const QString key = NanoWorld::subscriberKey(routerId, username);
    json::object data;
    if (const auto setup = account.setups.constFind(key); setup != account.setups.cend()) {
        json::object c;
        c["placement"] = jsonText(setup->placement);
        c["nano_ip"] = jsonText(setup->nanoIp);
        c["brand"] = jsonText(setup->brand);
        c["own_login"] = setup->ownLogin;
        c["login_user"] = jsonText(setup->loginUser);
        c["login_port"] = setup->loginPort;
        c["has_password"] = !setup->loginPassword.isEmpty();
        data["cfg"] = std::move(c);
    } else {
        // An explicit null keeps the key in the reply, so "no setup" can be told from a missing
        // field; "detected" below does the same.
        data["cfg"] = nullptr;
    }
    data["legacy_ip"] = jsonText(account.savedIps.value(key));
    // An address in the call comes first, so one that is not saved yet can be tried. Without it
    // the subscriber's own address is looked up.
    QString ip = stripScheme(call.text(u"ip"));
    if (ip.isEmpty())
        if (Subscriber* s = call.world.subscriber(routerId, username))
            ip = nanoAddressFor(call.world, call.ownerId, *s);
    const NanoRadio* radio = ip.isEmpty() ? nullptr : nano.radioAt(ip);
    if (answersAsRadio(radio)) {
        json::object detected;
        detected["brand"] = jsonText(radio->brand);
        detected["model"] = jsonText(radio->model);
        detected["vendor"] = identityJson(*radio)["v"];
        data["detected"] = std::move(detected);
    } else {
        data["detected"] = nullptr;
    }
    data["mode"] = jsonText(account.mode);
    return Reply::success(std::move(data));
}

// Saves the chosen addresses for subscribers of this router. Names that the router does not know
// are skipped and not counted.
Reply addFound(const Call& call)
{
    if (auto refused = call.refuseRouter())
        return *refused;
    const auto items = addressList(call.text(u"items"));
    if (!items)
        return Reply::badRequest(u"items must be a JSON list."_s);
    const qint64 routerId = call.router()->id;
    NanoAccount& account = call.world.nano().account(call.ownerId);
    int added = 0;
    for (const auto& [user, ip] : *items) {
        if (!call.world.subscriber(routerId, user))
            continue;
        // A later entry for the same name replaces the earlier one, yet both count: two entries
        // for one subscriber store one address and report 2.
        account.savedIps.insert(NanoWorld::subscriberKey(routerId, user), stripScheme(ip));
        ++added;
    }
    json::object data;
    data["added"] = added;
    return Reply::success(std::move(data), u"Saved %1 Nano addresses."_s.arg(added));
}

// Keeps a reported list of names and addresses. Unlike addFound it asks for no router, so the key
// is the bare user name and the names are not checked against the subscribers.
Reply targets(const Call& call)
{
    const auto items = addressList(call.text(u"targets"));
    if (!items)
        return Reply::badRequest(u"targets must be a JSON list."_s);
    NanoAccount& account = call.world.nano().account(call.ownerId);
    for (const auto& [user, ip] : *items)
        account.reportedTargets.insert(user, stripScheme(ip));
    json::object data;
    // The number of usable entries in the list; a name that occurs twice counts twice, though it
    // is stored once.
    data["stored"] = qint64(items->size());
    return Reply::success(std::move(data));
}

// Sends the main login with its password as text, where loginJson tells only whether one exists.
Reply settings(const Call& call)
{
    const NanoAccount& account = call.world.nano().account(call.ownerId);
    json::object data;
    data["username"] = jsonText(account.username);
    data["password"] = jsonText(account.password);
    data["mode"] = jsonText(account.mode);
    return Reply::success(std::move(data));
}

} // namespace

// Returns the stored radio itself, not a copy, so changes made through the pointer last. The
// address has to match the stored text exactly, which is why callers strip a scheme first.
NanoRadio* NanoWorld::radioAt(const QString& ip)
{
    const auto it = m_radios.find(ip);
    return it == m_radios.end() ? nullptr : &*it;
}

// A radio already stored under the same address is replaced.
NanoRadio& NanoWorld::addRadio(NanoRadio radio)
{
    // The key is copied out before the radio is handed on, so it does not depend on what the move
    // leaves behind.
    const QString ip = radio.ip;
    return *m_radios.insert(ip, std::move(radio));
}

// Needs a world that already has its users, routers and subscribers. It first gives the accounts
// their logins and then places the radios where nanoAddressFor will look for them.
void NanoWorld::seed(World& world)
{
    for (const User& user : world.users()) {
        // Collectors get no logins of their own here.
        if (user.isCollector())
            continue;
        NanoAccount& a = account(user.id);
        a.username = u"ubnt"_s;
        a.password = u"sample-nano-%1"_s.arg(user.id);
        a.tplink = {u"admin"_s, u"sample-tp-%1"_s.arg(user.id), 80};
    }
    const QDateTime now = world.seededAt();
    for (Router& router : world.routers()) {
        NanoAccount& a = account(router.ownerId);
        world.forEachSubscriber(router.id, [&](const Subscriber& s) {
            const quint32 h = fnv(s.username);
            // One in nine subscribers dials on his own router; his radio has an address of its own.
            if (h % 9 == 4) {
                NanoSubscriberSetup setup;
                setup.placement = u"router"_s;
                // Counts up over all setups of the owner, not per router: the first gets .20, the
                // 230th .249, and the next starts again at .20.
                setup.nanoIp = u"192.168.%1.%2"_s.arg(router.id).arg(20 + a.setups.size() % 230);
                // Odd hashes leave the brand to detection, even ones name airos, whatever brand
                // the radio itself was given.
                setup.brand = h % 2 ? u"auto"_s : u"airos"_s;
                a.setups.insert(NanoWorld::subscriberKey(router.id, s.username), setup);
                addRadio(radioFor(s, setup.nanoIp, h));
                // Without this return a subscriber behind his own router would get a second radio
                // at his dial-in address.
                return;
            }
            // Offline subscribers get no radio, as they have no current address at which one could
            // be found.
            if (s.isOnlineAt(now) && !s.address.isEmpty())
                addRadio(radioFor(s, s.address, h));
        });
    }
}

// Decides where a subscriber's radio is to be found. A setup comes first, then a saved address,
// then the address of the current session. An empty result means that there is no place to look.
QString nanoAddressFor(World& world, qint64 ownerId, const Subscriber& s)
{
    NanoAccount& account = world.nano().account(ownerId);
    const QString key = NanoWorld::subscriberKey(s.routerId, s.username);
    if (const auto setup = account.setups.constFind(key); setup != account.setups.cend()) {
        // This address belongs to the radio and not to the session, so it holds even while the
        // subscriber is offline.
        if (setup->placement == u"router"_s)
            return setup->nanoIp;
        // With any other placement the setup still ends the search: a saved address is not
        // consulted, and offline means no address.
        return s.isOnlineAt(world.now()) ? s.address : QString();
    }
    if (const auto saved = account.savedIps.constFind(key); saved != account.savedIps.cend() && !saved->isEmpty())
        return *saved;
    return s.isOnlineAt(world.now()) ? s.address : QString();
}

// The full form of a reading, for one radio. Its fields depend on the state: unreachable or null
// gives a bare status, the other failures add the brand and perhaps an older reading, and online
// gives everything.
json::object nanoReadingJson(const NanoRadio* radio)
{
    json::object o;
    // Sent as "offline" without a brand, whereas a radio whose own state is offline does name its
    // brand and may carry last_ok.
    if (!radio || radio->state == u"unreachable"_s) {
        o["status"] = "offline";
        return o;
    }
    o["brand"] = jsonText(radio->brand);
    // Called just for a radio that failed but has hasLastOk set. The age is made up so that it is
    // older than an hour: a stored age of 30 gives 3600 + 210 = 3810.
    const auto lastOk = [&] {
        json::object lk;
        lk["sig"] = std::round(radio->signal);
        if (radio->ccq)
            lk["ccq"] = *radio->ccq;
        if (radio->capacity)
            lk["cap"] = *radio->capacity;
        lk["eth"] = radio->ether;
        lk["age"] = 3600 + radio->age * 7;
        return lk;
    };
    if (radio->state != u"online"_s) {
        o["status"] = jsonText(radio->state);
        // Leaves before last_ok: an unsupported radio has answered, so its latency is known, but
        // there is no reading to recall.
        if (radio->state == u"unsupported"_s) {
            o["latency"] = radio->latency;
            return o;
        }
        if (radio->hasLastOk)
            o["last_ok"] = lastOk();
        return o;
    }
    // Keeps one decimal: -63.47 becomes -634.7, is rounded to -635 and ends as -63.5.
    const auto one = [](double v) { return std::round(v * 10) / 10; };
    o["status"] = "online";
    o["latency"] = radio->latency;
    // The signal goes out twice, here as whole text with its unit and below as the number
    // signal_dbm with one decimal. A change to one form needs the same in the other.
    o["signal"] = jsonText(QString::number(std::lround(radio->signal)) + u" dBm"_s);
    o["noise_floor"] = jsonText(QString::number(std::lround(radio->noiseFloor)) + u" dBm"_s);
    // The text field is present in any case, with a dash for a radio that has a capacity instead;
    // the number ccq_pct is left out then.
    o["ccq"] = radio->ccq ? json::value(jsonText(QString::number(std::lround(*radio->ccq)))) : json::value("-");
    o["tx_rate"] = jsonText(QString::number(one(radio->tx)));
    o["rx_rate"] = jsonText(QString::number(one(radio->rx)));
    // A speed of 0 stands for a port without a cable; the duplex is then emptied below to match.
    o["ether_speed"] = radio->ether == 0 ? json::value("Unplugged")
                                         : json::value(jsonText(QString::number(radio->ether) + u"Mbps"_s));
    o["mac"] = jsonText(radio->mac);
    o["signal_dbm"] = one(radio->signal);
    if (radio->ccq)
        o["ccq_pct"] = *radio->ccq;
    if (radio->capacity)
        o["capacity_mbps"] = one(*radio->capacity);
    o["ether_mbps"] = radio->ether;
    o["ether_duplex"] = jsonText(radio->ether ? radio->duplex : QString());
    o["model"] = jsonText(radio->model);
    o["firmware"] = jsonText(radio->firmware);
    o["ssid"] = jsonText(radio->ssid);
    o["ap_name"] = jsonText(radio->apName);
    o["age"] = radio->age;
    // The noise floor is negative, so subtracting it gives a positive distance: -60 less -95 is
    // 35.
    o["snr_db"] = one(radio->signal - radio->noiseFloor);
    return o;
}

// The compact form for the list of cached, with short keys and numbers without units. It follows
// the same states as nanoReadingJson, so a new state has to be handled in both.
std::optional<json::object> nanoShortReadingJson(const NanoRadio& radio)
{
    // No value makes cached leave the address out, where the full form reports "offline".
    if (radio.state == u"unreachable"_s)
        return std::nullopt;
    json::object o;
    o["b"] = jsonText(radio.brand);
    o["age"] = radio.age;
    if (radio.state != u"online"_s) {
        o["s"] = jsonText(radio.state);
        // The test for unsupported keeps this in step with the full form, which leaves before it
        // writes an older reading.
        if (radio.hasLastOk && radio.state != u"unsupported"_s) {
            json::object lk;
            lk["sig"] = std::round(radio.signal);
            if (radio.ccq)
                lk["ccq"] = *radio.ccq;
            if (radio.capacity)
                lk["cap"] = *radio.capacity;
            lk["eth"] = radio.ether;
            lk["age"] = 3600 + radio.age * 7;
            o["lk"] = std::move(lk);
        }
        return o;
    }
    const auto one = [](double v) { return std::round(v * 10) / 10; };
    o["s"] = "online";
    o["sig"] = one(radio.signal);
    o["nf"] = radio.noiseFloor;
    if (radio.ccq)
        o["ccq"] = *radio.ccq;
    if (radio.capacity)
        o["cap"] = one(*radio.capacity);
    o["tx"] = radio.tx;
    o["rx"] = radio.rx;
    o["eth"] = radio.ether;
    o["dup"] = jsonText(radio.ether ? radio.duplex : QString());
    o["mac"] = jsonText(radio.mac);
    o["mod"] = jsonText(radio.model);
    o["fw"] = jsonText(radio.firmware);
    o["ssid"] = jsonText(radio.ssid);
    o["ap"] = jsonText(radio.apName);
    o["snr"] = one(radio.signal - radio.noiseFloor);
    return o;
}

// Enters each action under the one method it accepts. Those that only look things up are mostly
// GET; reading and find_all are POST although they save nothing.
void addNanoReadingActions(NanoActions& actions)
{
    actions.posts.insert(u"reading"_s, reading);
    actions.gets.insert(u"cached"_s, cached);
    actions.posts.insert(u"find_all"_s, findAll);
    actions.gets.insert(u"sub_cfg"_s, subscriberConfig);
    actions.posts.insert(u"add_found"_s, addFound);
    actions.posts.insert(u"targets"_s, targets);
    actions.gets.insert(u"settings"_s, settings);
}

// Puts one route in front of all actions. The tables must be filled before the handler is made,
// because it takes a copy of them: an action added to the local object afterwards would not be
// found.
void addNanoRoutes(Routes& routes)
{
    NanoActions actions;
    addNanoReadingActions(actions);
    addNanoScreenActions(actions);
    // The Nano screens' actions are added here too, each area file its own.
    routes.getOrPost(u"orvex-api/reseller/nano.php"_s, Access::signedIn, [actions](const Call& call) {
        const QString action = call.text(u"action").trimmed();
        const bool isGet = call.request.method() == "GET";
        // Binds to the table inside the captured copy, so the iterator from the lookup stays valid
        // while the handler runs.
        const auto& table = isGet ? actions.gets : actions.posts;
        if (const auto handler = table.constFind(action); handler != table.cend())
            return (*handler)(call);
        // An action known under the other method gets a 405 that names the right one: a GET of
        // "reading" answers "Action reading takes a POST." A name in neither table falls through
        // to the bad request.
        if ((isGet ? actions.posts : actions.gets).contains(action))
            return Reply::failure(405, u"Action %1 takes a %2."_s.arg(action, isGet ? u"POST"_s : u"GET"_s));
        return Reply::badRequest(u"Unknown action."_s);
    });
}

} // namespace orvex::sample
