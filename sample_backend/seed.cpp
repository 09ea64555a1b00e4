// The sample world as it stands at every start: the same accounts, routers, subscribers, debts,
// collections and announcements for the same size and day.

#include "sample_backend/world.h"

#include <QCryptographicHash>

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

// A small generator with a fixed seed, so that every start draws the same world.
class SeedDraw
{
public:
    // The seed fixes the whole sequence. seedSubscribers() and seedDebts() each start a draw of
    // their own from a different seed, so a change in how one of them draws leaves the other's
    // sequence alone.
    explicit SeedDraw(quint64 seed) : m_state(seed) { }

    // SplitMix64: the state moves on by a fixed step and a mixed copy of it is returned. The sums
    // and products are meant to wrap at 64 bits, which unsigned types do by definition.
    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n - 1
    int below(int n) { return n <= 0 ? 0 : int(next() % quint64(n)); }
    // A roll of 0 to 99 is compared with the percentage, so chance(3) holds for 0, 1 and 2. One
    // number is used whatever the answer; changing a percentage shifts later draws only through
    // the branch it opens or closes.
    bool chance(int percent) { return below(100) < percent; }
    // The length comes from the array's type, so a plain pointer cannot be passed. One number is
    // used per pick however long the list is: a longer list changes which entries come out, not
    // the numbers left for later draws.
    template <typename T, size_t N> const T& pick(const T (&list)[N]) { return list[below(int(N))]; }

private:
    quint64 m_state;
};

// Both spellings share an entry because a single pick supplies the user name and, in either
// script, the given name shown with it.
struct Name
{
    const char* arabic;
    const char* latin; // its Latin spelling, which the user names are made of
};

// The position of an entry is what gets drawn, so adding, removing or moving one renames seeded
// subscribers, and with the names move the places that seedMorePlaces() derives from them. The
// Latin spelling must not be empty, since seedSubscribers() raises its first letter by index.
constexpr Name kFirstNames[] = {
    {"علي", "ali"},
    {"حسين", "hussein"},
    {"محمد", "mohammed"},
    {"زينب", "zainab"},
    {"فاطمة", "fatima"},
    {"حيدر", "haider"},
    {"مصطفى", "mustafa"},
    {"نور", "noor"},
    {"سجاد", "sajjad"},
    {"كرار", "karrar"},
    {"مريم", "maryam"},
    {"عباس", "abbas"},
    {"أحمد", "ahmed"},
    {"سارة", "sara"},
    {"رقية", "ruqaya"},
    {"ياسر", "yasir"},
    {"عمر", "omar"},
    {"ليلى", "layla"},
    {"كريم", "karim"},
    {"يوسف", "yousif"},
    {"هدى", "huda"},
    {"رنا", "rana"},
    {"زيد", "zaid"},
    {"منتظر", "muntadhar"},
};

// A named subscriber takes a family from this list or from the Latin one below, one pick either
// way, so the script chosen does not shift the draws that follow.
constexpr const char* kArabicFamilies[] = {
    "الموسوي",
    "العبيدي",
    "الجبوري",
    "التميمي",
    "الساعدي",
    "الكعبي",
    "الربيعي",
    "الزيدي",
    "الحسيني",
    "العامري",
};

constexpr const char* kLatinFamilies[] = {
    "Hassan",
    "Kareem",
    "Jabbar",
    "Salman",
    "Mahdi",
    "Aziz",
    "Najm",
    "Fadhil",
    "Sabah",
    "Qasim",
};

constexpr const char* kNotes[] = {
    "يدفع نهاية الشهر",
    "Pays on the 1st",
    "جار البرج",
    "Call before visiting",
    "طلب تغيير الباقة",
    "Shop owner",
};

constexpr const char* kDisconnectReasons[] = {"peer-request", "session-timeout", "lost-carrier", "admin-reset"};

struct PlanWeight
{
    const char* plan;
    int weight;
};

// The weights add up to 100 and are read as percentages by drawPlan(). Raising one means lowering
// another, or the last entries can no longer be reached in full.
constexpr PlanWeight kPlanWeights[] = {
    {"Basic", 12},
    {"Light", 10},
    {"Economy", 14},
    {"Plus", 18},
    {"Standard", 16},
    {"Turbo", 12},
    {"More", 8},
    {"Business", 5},
    {"ADMIN", 2},
    {"default", 3},
};

// Picks a plan by weight with exactly one draw. The roll walks down the table, losing each weight
// it passes: 25 passes Basic (13 left) and Light (3 left) and stops at Economy, as 3 is below 14.
QString drawPlan(SeedDraw& draw)
{
    int roll = draw.below(100);
    for (const PlanWeight& p : kPlanWeights) {
        if (roll < p.weight)
            return QString::fromLatin1(p.plan);
        roll -= p.weight;
    }
    // Reached only when the weights add up to less than 100, which they do not at present.
    return u"Plus"_s;
}

// The token depends on nothing but the id and the user name, so the same account gets the same one
// at every start. The 64 hex digits of the hash are cut to 40, which makes 44 characters with the
// prefix.
QString tokenFor(qint64 id, const QString& username)
{
    // The bar after the id keeps pairs apart that would otherwise read alike, such as id 1 with
    // "1a" and id 11 with "a".
    const QByteArray seed = "orvex-sample-session|" + QByteArray::number(id) + '|' + username.toUtf8();
    return u"smp_"_s + QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha256).toHex().left(40));
}

// Pads on the left with a zero, so 7 becomes "07". A longer number is not cut, so callers have to
// stay below 100.
QString twoDigits(int n)
{
    return QString::number(n).rightJustified(2, u'0');
}

} // namespace

// Builds five accounts with ids set by hand. Other seeds refer to them by number: the routers
// belong to user 1, the collections to collectors 2 and 5, and a held announcement names manager
// "1". Changing an id here means changing it there too.
void World::seedUsers()
{
    const QString created = stamp(QDateTime(m_today.addMonths(-14), QTime(10, 30)));
    const QString lastLogin = stamp(seededAt().addSecs(-3 * 3600));

    User manager;
    manager.id = 1;
    manager.username = u"manager"_s;
    manager.password = u"manager123"_s;
    manager.displayName = u"علي حسن"_s;
    manager.role = u"admin"_s;
    manager.email = u"manager@example.com"_s;
    manager.phone = u"07701234567"_s;
    manager.collectorsEnabled = true;
    manager.collectorsLimit = 5;
    manager.routerLimit = 5;
    manager.deleteCode = u"2468"_s;
    manager.createdAt = created;
    manager.lastLoginAt = lastLogin;

    User collector;
    collector.id = 2;
    collector.username = u"collector"_s;
    collector.password = u"collector123"_s;
    collector.displayName = u"حيدر كريم"_s;
    collector.role = u"collector"_s;
    collector.phone = u"07809876543"_s;
    // Ties the collector to the manager above, whose id is 1. The two collectors copied from this
    // one inherit the tie.
    collector.ownerId = 1;
    collector.createdAt = created;
    collector.lastLoginAt = stamp(seededAt().addSecs(-26 * 3600));
    // The list holds each key, granted or not, so the copies made below only have to switch the
    // flags. A key left out here would be missing from those collectors as well.
    for (const char* key : {"pay_full", "pay_partial", "pay_items", "activate", "add_subscriber", "edit_subscriber",
             "toggle_subscriber", "delete_subscriber", "manage_debts", "send_messages", "view_devices", "view_logs",
             "edit_location", "show_phone"}) {
        const QString k = QString::fromLatin1(key);
        collector.permissions.append(
            {k, k == u"pay_items" || k == u"pay_partial" || k == u"send_messages" || k == u"edit_location"});
    }

    User staff;
    staff.id = 3;
    staff.username = u"staff"_s;
    staff.password = u"staff123"_s;
    staff.displayName = u"Orvex Support"_s;
    staff.role = u"super_admin"_s;
    staff.lang = u"en"_s;
    staff.createdAt = created;

    // A collector whose manager stopped him: his sign-in is refused.
    User stopped = collector;
    // The copy was taken after the permissions were filled in, so it brings along the password,
    // role, owner, creation date and list of keys. What must differ is set here; the token is
    // still empty and follows in the loop below.
    stopped.id = 4;
    stopped.username = u"collector2"_s;
    stopped.displayName = u"مصطفى جبار"_s;
    stopped.phone = QString();
    stopped.status = u"inactive"_s;
    stopped.lastLoginAt = QString();
    // Overwrites the flag of each entry instead of building a new list, so rights copied from the
    // first collector, such as sending messages, are withdrawn too.
    for (Permission& p : stopped.permissions)
        p.granted = p.key == u"pay_items";

    // A second working collector: no phone, money rights only.
    User second = collector;
    second.id = 5;
    second.username = u"collector3"_s;
    second.displayName = u"علي كاظم"_s;
    second.phone = QString();
    second.lastLoginAt = stamp(seededAt().addSecs(-5 * 3600));
    for (Permission& p : second.permissions)
        p.granted = p.key == u"pay_items" || p.key == u"pay_full" || p.key == u"pay_partial";

    // Tokens are made here, once the ids and names are final, because the copied collectors would
    // otherwise share one. The list receives copies: a change to a local account after this loop
    // does not reach the world.
    for (User* u : {&manager, &collector, &staff, &stopped, &second}) {
        u->token = tokenFor(u->id, u->username);
        m_users.append(*u);
    }
    // The ids above were given by hand, so the counter is set to the highest of them. A further
    // fixed account has to raise it.
    m_counters["user"] = 5;

    // The key is the manager's id. This time is kept as seconds since the epoch, while the
    // accounts above hold theirs as stamped text.
    AlertSettings& alerts = m_alertSettings[1];
    alerts.whatsappPhone = manager.phone;
    alerts.updatedAt = seededAt().toSecsSinceEpoch();
}

void World::seedRouters()
{
    // Adds one router together with its messaging settings, which are stored under the same id.
    // The texts are taken by value and moved in, so the calls below can pass temporaries.
    const auto add = [this](qint64 id, QString name, QString ip, QString iface, QString board, QString version, int cpu,
                         int uptimeDays) {
        Router r;
        r.id = id;
        r.ownerId = 1;
        r.name = std::move(name);
        r.ipAddress = std::move(ip);
        r.apiUsername = u"orvex-api"_s;
        r.apiPassword = u"sample-router"_s;
        r.monitorInterface = std::move(iface);
        // Router 1 was created 9 months ago, router 2 six and router 3 three. The formula suits
        // small ids only: id 4 would give today and id 5 a day in the future.
        r.createdAt = stamp(QDateTime(m_today.addMonths(-int(12 - id * 3)), QTime(9, 0)));
        r.boardName = std::move(board);
        r.version = std::move(version);
        r.cpuLoad = cpu;
        // The odd hours, minutes and seconds give the duration text several parts: 23 days become
        // 2002269 seconds, which routerDuration() writes as "3w2d4h11m9s".
        r.uptimeSeconds = qint64(uptimeDays) * 86400 + 4 * 3600 + 11 * 60 + 9;
        m_routers.append(r);
        WhatsAppSettings& wa = m_whatsapp[id];
        wa.sendOnClear = true;
        wa.reminderTemplate = u"مرحباً {name}، عليك {months_count} أشهر غير مسددة بمجموع {total} {currency}."_s;
        wa.clearTemplate = u"شكراً {name}، تم تسديد ديونك."_s;
        wa.partialTemplate = u"استلمنا {paid} {currency}، المتبقي {remaining} {currency}."_s;
    };
    add(1, u"Al-Noor Main"_s, u"10.10.0.1"_s, u"sfp-sfpplus1"_s, u"CCR2004-1G-12S+2XS"_s, u"7.14.2"_s, 7, 23);
    add(2, u"برج الشمال"_s, u"10.20.0.1"_s, u"ether1"_s, u"RB5009UG+S+"_s, u"7.12.1"_s, 12, 9);
    add(3, u"Tower South"_s, u"10.30.0.1"_s, QString(), u"RB760iGS"_s, u"6.49.10"_s, 31, 2);
    // Has to follow the third add() directly, as last() means the router just added. profilesOf()
    // leaves these plans out of what router 3 offers.
    m_routers.last().missingProfiles = {u"Turbo"_s, u"Business"_s};
    m_routers.last().missingPools = {u"pool-south"_s};
    m_counters["router"] = 3;
}

// Draws the subscribers one after another from a single sequence. Branches use different amounts
// of it, so a draw added, dropped or moved changes the rest of that subscriber and those after
// him. Additions that should leave the world alone must not touch `draw`, as the reminder step and
// seedMorePlaces() show.
void World::seedSubscribers(int count)
{
    SeedDraw draw(0x5EED0F0121ull);
    // Router 1 holds most of the subscribers, routers 2 and 3 the rest.
    const int second = count * 30 / 100;
    const int third = count * 15 / 100;
    // The two smaller shares are rounded down and the first router takes what is left, so the
    // three always add up to the count: 10 gives 6, 3 and 1, and 3 gives 3, 0 and 0.
    const int first = count - second - third;
    const QDateTime now = seededAt();
    constexpr int kRemindSoonSeconds = 4 * 60;
    bool remindSoonPlaced = false;
    for (int i = 0; i < count; ++i) {
        Subscriber s;
        // The index runs through the routers in blocks. With 10 subscribers, 0 to 5 are on router
        // 1, 6 to 8 on router 2 and 9 on router 3.
        s.routerId = i < first ? 1 : i < first + second ? 2 : 3;
        // Ids look like those of RouterOS, an asterisk and a hexadecimal number. They start at 1
        // and run on across the routers: index 9 gives "*A" and index 254 gives "*FF".
        s.id = u'*' + QString::number(i + 1, 16).toUpper();

        const Name& given = draw.pick(kFirstNames);
        const bool arabic = draw.chance(55);
        // The index makes the name unique, since given names repeat: the first subscriber might be
        // "ali100" and a later one "ali107". Debts refer to subscribers by this name.
        s.username = QString::fromLatin1(given.latin) + QString::number(100 + i);
        if (draw.chance(3)) {
            // Some subscribers were added without a name.
        } else if (arabic) {
            s.name = QString::fromUtf8(given.arabic) + u' ' + QString::fromUtf8(draw.pick(kArabicFamilies));
        } else {
            QString latin = QString::fromLatin1(given.latin);
            // The user name above keeps the lower-case spelling; only this copy is changed.
            latin[0] = latin[0].toUpper();
            s.name = latin + u' ' + QString::fromLatin1(draw.pick(kLatinFamilies));
        }
        s.password = u"pw"_s + QString::number(1000 + draw.below(9000));
        if (!draw.chance(8)) {
            static constexpr const char* kPrefixes[] = {"0770", "0771", "0780", "0781", "0750", "0751"};
            // Four digits of prefix and seven drawn ones make eleven. Starting at 1000000 keeps
            // the drawn part from coming out shorter.
            s.phone = QString::fromLatin1(draw.pick(kPrefixes)) + QString::number(1000000 + draw.below(9000000));
        }
        s.plan = drawPlan(draw);
        if (draw.chance(10))
            s.note = QString::fromUtf8(draw.pick(kNotes));
        // Each drawn group lies between 10 and 99, so it has two decimal digits, which are valid
        // hexadecimal digits as well.
        s.callerId = u"4C:5E:0C:"_s + twoDigits(draw.below(90) + 10) + u':' + twoDigits(draw.below(90) + 10) + u':'
            + twoDigits(draw.below(90) + 10);

        // A free plan keeps an invalid expiry, which the rest of the code reads as no expiry, and
        // skips the four draws of this block.
        if (!isFreePlan(s.plan)) {
            // One roll picks the group and a second the day within it: 10 in 100 expired 8 to 60
            // days ago, 8 expired 1 to 7 days ago, 10 have 0 to 3 days left and the other 72 have
            // 4 to 30.
            const int bucket = draw.below(100);
            int days = 0;
            if (bucket < 10)
                days = -(8 + draw.below(53)); // expired long ago
            else if (bucket < 18)
                days = -(1 + draw.below(7)); // expired lately
            else if (bucket < 28)
                days = draw.below(4); // expiring soon
            else
                days = 4 + draw.below(27);
            static constexpr int kMinutes[] = {0, 15, 30, 45};
            // With 0 days the drawn time of day decides whether the subscription has already run
            // out.
            s.expiry = QDateTime(m_today.addDays(days), QTime(draw.below(24), draw.pick(kMinutes)));
        }
        // Can only be asked once the expiry is set. The answer steers the next two steps: an
        // expired subscriber is neither disabled nor online, and uses no draw for either.
        const bool expired = s.isExpired(now);
        if (!expired && draw.chance(4)) {
            s.disabled = true;
            s.manuallyDisabled = true;
        }
        s.online = !expired && !s.disabled && draw.chance(68);
        if (s.online) {
            s.uptimeSeconds = 60 + draw.below(3 * 86400);
            // The second number is ten times the router's id and the last two come from the index:
            // index 612 on router 1 gives 10.10.102.114. The last part stays within 2 to 251, and
            // pairs repeat only after 37500 subscribers.
            s.address = u"10."_s + QString::number(s.routerId * 10) + u'.' + QString::number(100 + (i / 250) % 150)
                + u'.' + QString::number(2 + i % 250);
        } else {
            // The session ended between one minute and about five days before the seeding time.
            s.lastLoggedOut = stamp(now.addSecs(-qint64(60 + draw.below(5 * 86400))));
            s.lastDisconnectReason = QString::fromLatin1(draw.pick(kDisconnectReasons));
        }
        if (draw.chance(20)) {
            Location place;
            // The drawn part spans 0.09 degrees and each router adds 0.03, so the three areas are
            // shifted northwards from one another but overlap.
            place.latitude = 33.28 + draw.below(9000) / 100000.0 + s.routerId * 0.03;
            place.longitude = 44.32 + draw.below(9000) / 100000.0;
            place.accuracy = 4 + draw.below(20);
            place.landmark = draw.chance(50) ? u"قرب جامع الرحمن"_s : u"Next to the pharmacy"_s;
            place.source = draw.chance(70) ? u"gps"_s : u"map"_s;
            place.updatedAt = stamp(now.addDays(-draw.below(90)));
            s.location = place;
        }
        if (!remindSoonPlaced && s.routerId == 1 && !isFreePlan(s.plan)) {
            // Expires minutes after the start, so that a new user who switches the expiry
            // reminders on sees one arrive. Set after the draws: the rest of the world stays.
            const QDateTime soon = World::now().addSecs(kRemindSoonSeconds);
            // The seconds are cut off, so the expiry lies a little over three to four minutes
            // ahead: at 12:00:50 it becomes 12:04:00. The class name before now() is needed
            // because the local `now` hides the method.
            s.expiry = QDateTime(soon.date(), QTime(soon.time().hour(), soon.time().minute()));
            s.disabled = false;
            s.manuallyDisabled = false;
            remindSoonPlaced = true;
        }
        // Hands the finished record over; `s` must not be read after this.
        addSubscriber(std::move(s));
    }
    seedMorePlaces();
    // The ids above ran from 1 to the count, so the counter continues from there for addUser() in
    // the subscriber routes.
    m_counters["subscriber"] = count;
}

// About half the subscribers have a place, all around one town. Drawn from each name, so that the
// main draw (and with it the rest of the world) stays as it was.
void World::seedMorePlaces()
{
    static const char* const kLandmarks[]
        = {"قرب جامع الرحمن", "Next to the pharmacy", "خلف المدرسة", "Opposite the bakery", "قرب الملعب"};
    for (Subscriber& s : m_subscribers) {
        // Places from the main draw are kept; only the others are considered.
        if (s.location)
            continue;
        // FNV-1a over the UTF-16 units of the name, wrapping at 32 bits. It starts afresh for each
        // subscriber, so a place depends on the name alone and not on the order or number of the
        // others.
        quint32 h = 2166136261u;
        for (const QChar ch : s.username)
            h = (h ^ ch.unicode()) * 16777619u;
        // Three remainders in eight pass. Together with the fifth who have a place already this
        // makes about half: 0.2 + 0.8 * 0.375 = 0.5.
        if (h % 8 >= 3)
            continue;
        Location place;
        // Up to 0.035 degrees either way from the centre. The remainder becomes a double before
        // 3500 is taken off, because the unsigned value would wrap below zero. The fields below
        // use other bits of the same hash, so they vary without another draw.
        place.latitude = 33.3152 + (double((h >> 3) % 7001) - 3500) / 100000.0;
        place.longitude = 44.3661 + (double((h >> 16) % 7001) - 3500) / 100000.0;
        place.accuracy = 5 + (h >> 8) % 15;
        place.landmark = QString::fromUtf8(kLandmarks[(h >> 11) % 5]);
        place.source = (h >> 13) % 3 ? u"gps"_s : u"map"_s;
        place.updatedAt = stamp(now().addDays(-qint64((h >> 20) % 60)));
        s.location = place;
    }
}

// Needs the subscribers in place. A negative number means no fixed count, and router 1 is then
// drawn like the others, 16 in 100. Zero means that none of its subscribers owes.
void World::seedDebts(int firstRouterDebtors)
{
    SeedDraw draw(0xDEB75EEDull);
    const QDateTime now = seededAt();
    // The notes and amounts are read with one index, so both lists must keep the same length and
    // order, and the draw of `which` the same bound.
    static constexpr const char* kSpecialNotes[] = {"تنصيب راوتر", "Cable replacement", "رصيد سابق", "Dish relocation"};
    static constexpr qint64 kSpecialAmounts[] = {35000, 15000, 20000, 10000};
    // The activation dates are counted back from the expiry, so a subscriber without one cannot
    // have monthly debts.
    const auto mayOwe = [](const Subscriber& s) { return !isFreePlan(s.plan) && s.expiry.isValid(); };
    // A set number of the first router's debtors: each of its subscribers who may owe is taken
    // with the share still wanted of those still to come, so exactly that many are (or all).
    int wanted = firstRouterDebtors;
    int toCome = 0;
    if (wanted >= 0)
        for (const Subscriber& s : m_subscribers)
            toCome += s.routerId == 1 && mayOwe(s) ? 1 : 0;
    for (const Subscriber& s : m_subscribers) {
        if (!mayOwe(s))
            continue;
        if (wanted >= 0 && s.routerId == 1) {
            // The count passed still includes this subscriber. With 2 wanted of 3 to come, rolls 0
            // and 1 take him. Once as many are wanted as remain, each roll takes; once none is
            // wanted, none does.
            const bool taken = draw.below(toCome--) < wanted;
            if (!taken)
                continue;
            --wanted;
        } else if (!draw.chance(16)) {
            continue;
        }
        Debtor d;
        d.routerId = s.routerId;
        d.username = s.username;
        d.displayName = s.name;
        d.phone = s.phone;
        d.profile = s.plan;
        const int months = 1 + draw.below(3);
        // Decided once per debtor, so his months are either all discounted or all at full price.
        const bool discounted = draw.chance(10);
        // Runs from the oldest month to the newest, so items.first() is the oldest. Each date is
        // counted from the expiry itself, as month ends are clamped: an expiry on 31 May gives 28
        // February, 31 March and 30 April in a common year.
        for (int k = months; k >= 1; --k) {
            // One month per activation: the last period started a month before the expiry.
            const QDateTime activated = s.expiry.addMonths(-k);
            DebtItem item;
            item.type = u"monthly"_s;
            item.id = u"m"_s + QString::number(nextId("item"));
            item.monthKey = monthKeyOf(activated.date());
            // Multiplies before dividing, as these are whole numbers: a price of 35000 would
            // become 31500.
            item.amountFull = discounted ? planPrice(s.plan) * 9 / 10 : planPrice(s.plan);
            item.dateAdded = stamp(activated);
            item.activationDate = stamp(activated);
            item.rowUsername = s.username;
            item.plan = s.plan;
            d.items.append(item);
        }
        if (draw.chance(12)) {
            const int which = draw.below(4);
            DebtItem special;
            special.type = u"special"_s;
            special.id = u"sd"_s + QString::number(nextId("special"));
            special.note = QString::fromUtf8(kSpecialNotes[which]);
            special.amountFull = kSpecialAmounts[which];
            special.dateAdded = stamp(now.addDays(-draw.below(40)));
            d.items.append(special);
        }
        if (draw.chance(14) && d.itemsTotal() > 10000) {
            PartialPayment p;
            p.id = u"p"_s + QString::number(nextId("partial"));
            // The bound leaves at least 2000 owed. A total of 35000 allows payments of 5000 to
            // 33000, one of 11000 allows 5000 to 9000. The check for more than 10000 keeps the
            // range from being empty.
            p.amountFull = 5000 + 1000 * draw.below(int((d.itemsTotal() - 6000) / 1000));
            p.date = stamp(now.addDays(-draw.below(12)).addSecs(-draw.below(36000)));
            d.partials.append(p);
        }
        m_debtors.append(d);
    }
    // A special debt of someone who never had a subscription on the router.
    Debtor neighbour;
    neighbour.routerId = 1;
    neighbour.username = u"old-shop"_s;
    neighbour.displayName = u"محل الأمانة"_s;
    neighbour.phone = u"07705550011"_s;
    DebtItem special;
    special.type = u"special"_s;
    special.id = u"sd"_s + QString::number(nextId("special"));
    special.note = u"Equipment sold on credit"_s;
    special.amountFull = 150000;
    special.dateAdded = stamp(now.addDays(-20));
    neighbour.items.append(special);
    m_debtors.append(neighbour);
}

// Reads the debts, so seedDebts() has to run first. The pointers gathered here lead into
// m_debtors, which must not change until the end.
void World::seedCollections()
{
    // The collector's requests on the first router: three waiting, three decided.
    QList<const Debtor*> onFirst;
    for (const Debtor& d : m_debtors) {
        // Debtors with part payments are left out, and those without items too, since
        // items.first() is read below.
        if (d.routerId == 1 && d.partials.isEmpty() && !d.items.isEmpty())
            onFirst.append(&d);
    }
    const QDateTime noon = seededAt();
    // Stores one request, by default from collector 2. `item` is given when the request is for one
    // particular debt and is null for full and partial payments.
    const auto add = [&](const Debtor& d, QString kind, qint64 amount, QString label, QString status, int minutesAgo,
                         const DebtItem* item) {
        Collection c;
        c.id = nextId("collection");
        c.collectorId = 2;
        c.routerId = 1;
        c.username = d.username;
        c.subscriberName = d.displayName;
        c.kind = std::move(kind);
        c.amount = amount;
        c.itemLabel = std::move(label);
        c.status = std::move(status);
        const QDateTime created = noon.addSecs(-qint64(minutesAgo) * 60);
        c.createdAt = stamp(created);
        c.cancelUntil = stamp(created.addSecs(30 * 60));
        if (item) {
            c.monthKey = item->monthKey;
            // A special debt is named by its id; a month is named by its month key and leaves this
            // empty.
            c.debtId = item->type == u"special" ? item->id : QString();
        }
        // Reads the stored status, because the parameter has been moved from. A cancelled request
        // gets a decision time as well.
        if (c.status != u"pending")
            c.decidedAt = stamp(created.addSecs(45 * 60));
        m_collections.append(c);
    };
    // Needs six different debtors. A small world with fewer gets no requests at all, not a part of
    // them.
    if (onFirst.size() >= 6) {
        const DebtItem& month = onFirst[0]->items.first();
        add(*onFirst[0], u"month"_s, month.amountFull, month.monthKey, u"pending"_s, 25, &month);
        add(*onFirst[1], u"partial"_s, 10000, QString(), u"pending"_s, 90, nullptr);
        add(*onFirst[2], u"full"_s, onFirst[2]->remaining(), QString(), u"pending"_s, 200, nullptr);
        // These two lines change the request added just before them and have to stay directly
        // behind it. Collector 5 is the second working one.
        m_collections.last().collectorId = 5;
        m_collections.last().note = u"استلمت المبلغ نقداً من والده"_s;
        // The newest pending request can still be cancelled today.
        m_collections.first().cancelUntil = stamp(QDateTime(m_today, QTime(23, 59, 59)));
        add(*onFirst[3], u"full"_s, onFirst[3]->remaining(), QString(), u"confirmed"_s, 60 * 26, nullptr);
        add(*onFirst[4], u"month"_s, onFirst[4]->items.first().amountFull, onFirst[4]->items.first().monthKey,
            u"rejected"_s, 60 * 30, &onFirst[4]->items.first());
        add(*onFirst[5], u"partial"_s, 5000, QString(), u"cancelled"_s, 60 * 50, nullptr);
    }
}

// The ids are set by hand and do not follow the order of the list. Dates are counted from today,
// so each entry keeps its state, running, upcoming or ended, on whatever day the world starts.
void World::seedAnnouncements()
{
    Announcement maintenance;
    maintenance.id = 7;
    maintenance.systems = {u"orvex"_s};
    maintenance.title = u"صيانة مجدولة"_s;
    maintenance.message = u"The backend will restart tonight at 02:00 for about ten minutes."_s;
    maintenance.type = u"warning"_s;
    maintenance.pinned = true;
    maintenance.version = 2;
    maintenance.startsAt = stamp(QDateTime(m_today.addDays(-1), QTime(8, 0)));
    maintenance.endsAt = stamp(QDateTime(m_today.addDays(2), QTime(8, 0)));
    maintenance.updatedAt = maintenance.startsAt;
    maintenance.pushSentAt = maintenance.startsAt;
    maintenance.pushCount = 1;
    maintenance.pushDevices = 9;
    m_announcements.append(maintenance);

    Announcement collections;
    collections.id = 8;
    collections.systems = {u"orvex"_s};
    collections.title = u"Collectors"_s;
    collections.message = u"يمكن للمحصلين الآن إرسال طلبات التحصيل من التطبيق."_s;
    collections.type = u"info"_s;
    collections.dismissible = false;
    collections.push = false;
    collections.startsAt = stamp(QDateTime(m_today.addDays(-10), QTime(8, 0)));
    collections.updatedAt = collections.startsAt;
    m_announcements.append(collections);

    // The staff's centre shows every state: live on the panels, one that starts later, one held for
    // picked managers and one that ended.
    Announcement panels;
    panels.id = 6;
    panels.systems = {u"earthlink"_s, u"sas4"_s};
    panels.title = u"Panel prices"_s;
    panels.message = u"أسعار الباقات الجديدة مفعلة من اليوم. **راجعها** قبل التجديد."_s;
    panels.type = u"success"_s;
    panels.startsAt = stamp(QDateTime(m_today.addDays(-2), QTime(9, 0)));
    panels.pushSentAt = panels.startsAt;
    panels.pushCount = 2;
    panels.pushDevices = 14;
    m_announcements.append(panels);

    Announcement upgrade;
    upgrade.id = 5;
    upgrade.systems = {u"orvex"_s, u"earthlink"_s};
    upgrade.title = u"تحديث التطبيق"_s;
    upgrade.message = u"A new version arrives on Friday: see https://example.com/notes"_s;
    upgrade.type = u"info"_s;
    upgrade.startsAt = stamp(QDateTime(m_today.addDays(3), QTime(10, 0)));
    upgrade.endsAt = stamp(QDateTime(m_today.addDays(10), QTime(10, 0)));
    m_announcements.append(upgrade);

    Announcement held;
    held.id = 4;
    held.systems = {u"orvex"_s};
    held.title = u"Support renewal"_s;
    held.message = u"اشتراك الدعم الفني ينتهي هذا الشهر، _جدّده_ للبقاء على الخط."_s;
    held.type = u"urgent"_s;
    held.pinned = true;
    held.audience = u"selected"_s;
    // Managers are named by their ids as text; "1" is the seeded manager.
    held.adminIds = {u"1"_s};
    held.paused = true;
    held.startsAt = stamp(QDateTime(m_today.addDays(-4), QTime(12, 0)));
    m_announcements.append(held);

    Announcement outage;
    outage.id = 3;
    outage.systems = {u"orvex"_s, u"earthlink"_s, u"sas4"_s};
    outage.title = u"انقطاع منتهٍ"_s;
    outage.message = u"The fibre outage in the north is over."_s;
    outage.type = u"warning"_s;
    outage.audience = u"support"_s;
    outage.startsAt = stamp(QDateTime(m_today.addDays(-6), QTime(7, 0)));
    outage.endsAt = stamp(QDateTime(m_today.addDays(-5), QTime(7, 0)));
    outage.pushSentAt = outage.startsAt;
    outage.pushCount = 1;
    outage.pushDevices = 3;
    m_announcements.append(outage);
    // Runs after the last append so that it reaches each entry. An update time set above is kept;
    // the others fall back to the start.
    for (Announcement& a : m_announcements) {
        a.createdAt = a.startsAt;
        if (a.updatedAt.isEmpty())
            a.updatedAt = a.startsAt;
    }
    m_counters["announcement"] = 8;
}

// Overwrites the id, token and creation time of what is passed in. The id comes first because the
// token is made from it. The reference returned leads into m_users and holds only until that list
// changes.
User& World::addUser(User user)
{
    user.id = nextId("user");
    user.token = tokenFor(user.id, user.username);
    user.createdAt = stamp(now());
    m_users.append(std::move(user));
    return m_users.last();
}

// Deleted staff accounts do not count, though forgetStaff() removes them as well.
bool World::hasStaff() const
{
    return std::any_of(
        m_users.cbegin(), m_users.cend(), [](const User& u) { return u.isStaff() && u.status != u"deleted"; });
}

// Removing entries moves the rest, so references and pointers into m_users taken earlier are no
// longer valid.
void World::forgetStaff()
{
    m_users.removeIf([](const User& u) { return u.isStaff(); });
}

void World::addReviewUser(const QString& username, const QString& password)
{
    User review;
    review.id = nextId("user");
    // Trimmed and lower-cased before the token is made, so the token matches the stored name. The
    // password is kept as given.
    review.username = username.trimmed().toLower();
    review.password = password;
    review.displayName = u"Store Review"_s;
    review.role = u"admin"_s;
    review.lang = u"en"_s;
    review.createdAt = stamp(QDateTime(m_today.addDays(-2), QTime(9, 0)));
    review.token = tokenFor(review.id, review.username);
    m_users.append(review);
}

} // namespace orvex::sample
