/*
 * Builds and holds the in-memory sample world: towers, devices, subscribers, refills and debts.
 * instance() creates one world per process from the clock at its first call, while build() makes
 * separate ones. buildWorld runs in a fixed order because later steps read earlier results, and
 * its random choices come from the state's one generator, so adding, dropping or moving a draw
 * changes what follows. Subscribers are shared objects held by a list and two lookups, so a change
 * through one is seen through the others. refill() and addSubscriber() alter the world afterwards.
 */
#include "app/demo/demo_world.h"

#include "app/base/clock.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

const QStringList& maleNames()
{
    // randomFullName draws with the bound 50 written out, so this list must keep at least 50
    // names; further ones would not be drawn until the bound is raised. The same holds for the 10
    // female and 30 family names.
    static const QStringList names{u"علي"_s, u"حسين"_s, u"محمد"_s, u"أحمد"_s, u"حسن"_s, u"عباس"_s, u"كرار"_s,
        u"مصطفى"_s, u"حيدر"_s, u"جعفر"_s, u"عمار"_s, u"ياسر"_s, u"سجاد"_s, u"مرتضى"_s, u"منتظر"_s, u"مهدي"_s, u"باقر"_s,
        u"صادق"_s, u"كاظم"_s, u"رضا"_s, u"قاسم"_s, u"هادي"_s, u"سلمان"_s, u"ميثم"_s, u"علاء"_s, u"فراس"_s, u"زيد"_s,
        u"يوسف"_s, u"إبراهيم"_s, u"خالد"_s, u"سعد"_s, u"ضياء"_s, u"رائد"_s, u"نبيل"_s, u"وسام"_s, u"أمير"_s, u"حمزة"_s,
        u"عقيل"_s, u"جاسم"_s, u"كريم"_s, u"ماجد"_s, u"نصير"_s, u"فاضل"_s, u"سامي"_s, u"طارق"_s, u"عادل"_s, u"هشام"_s,
        u"وليد"_s, u"أيمن"_s, u"تحسين"_s};
    return names;
}

const QStringList& femaleNames()
{
    static const QStringList names{
        u"زينب"_s, u"فاطمة"_s, u"مريم"_s, u"نور"_s, u"سارة"_s, u"هدى"_s, u"رقية"_s, u"آمنة"_s, u"بتول"_s, u"زهراء"_s};
    return names;
}

const QStringList& familyNames()
{
    static const QStringList names{u"الخزاعي"_s, u"الجبوري"_s, u"الموسوي"_s, u"الحسيني"_s, u"الربيعي"_s, u"الشمري"_s,
        u"العبيدي"_s, u"الزبيدي"_s, u"الكعبي"_s, u"الساعدي"_s, u"التميمي"_s, u"الخفاجي"_s, u"الياسري"_s, u"الحلي"_s,
        u"الجنابي"_s, u"الدليمي"_s, u"العامري"_s, u"المالكي"_s, u"الكناني"_s, u"الغزي"_s, u"البدري"_s, u"السعدي"_s,
        u"الطائي"_s, u"الفتلاوي"_s, u"الحسناوي"_s, u"الشبلي"_s, u"الركابي"_s, u"العكيلي"_s, u"المياحي"_s, u"النجار"_s};
    return names;
}

const QStringList& mobilePrefixes()
{
    static const QStringList prefixes{u"70"_s, u"71"_s, u"72"_s, u"80"_s, u"81"_s, u"50"_s};
    return prefixes;
}

struct SpecialItem
{
    QString label;
    qint64 amount;
};

const QList<SpecialItem>& specialItems()
{
    // buildWorld draws with a fixed bound of 5, the length of this list.
    static const QList<SpecialItem> items{{u"راوتر TP-Link"_s, 25000}, {u"تمديد كيبل 30 متر"_s, 15000},
        {u"نانو ستيشن جديد"_s, 60000}, {u"محول كهرباء"_s, 10000}, {u"تركيب وتنصيب"_s, 20000}};
    return items;
}

const QList<int>& planWeights()
{
    // Weights by position in demoPlans(), so both lists must keep the same order and length. They
    // add up to 100 and read as percentages.
    static const QList<int> weights{34, 30, 20, 11, 5};
    return weights;
}

std::unique_ptr<DemoEarthlinkState>& processWorld()
{
    // Empty until instance() fills it through the returned reference.
    static std::unique_ptr<DemoEarthlinkState> world;
    return world;
}

} // namespace

const QList<DemoPlan>& demoPlans()
{
    static const QList<DemoPlan> plans{{1, u"Economy"_s, 18000, 35000, true}, {2, u"Plus"_s, 22000, 40000, true},
        {3, u"Standard"_s, 28000, 50000, false}, {4, u"Turbo"_s, 37000, 65000, false},
        {5, u"More"_s, 43000, 75000, false}};
    return plans;
}

const DemoPlan& planByName(const QString& name)
{
    for (const DemoPlan& plan : demoPlans())
        if (plan.name == name)
            return plan;
    // An unknown name falls back to the first plan, so the reference is valid for any text;
    // planByIndex reports an unknown index with null instead.
    return demoPlans().first();
}

const DemoPlan* planByIndex(qint64 index)
{
    for (const DemoPlan& plan : demoPlans())
        if (plan.index == index)
            return &plan;
    return nullptr;
}

const QStringList& demoLandmarks()
{
    // Twelve entries, matching the fixed 12 used by buildWorld and addSubscriber.
    static const QStringList landmarks{u"قرب جامع الحي"_s, u"مقابل المدرسة الابتدائية"_s, u"بجانب السوق"_s,
        u"خلف المستوصف"_s, u"باب أخضر، الطابق الثاني"_s, u"قرب المخبز"_s, u"مقابل حديقة الحي"_s, u"بجانب محطة الوقود"_s,
        u"زقاق 7، دار 12"_s, u"قرب الصيدلية"_s, u"مقابل ملعب الحي"_s, u"خلف القاعة الحسينية"_s};
    return landmarks;
}

const QList<DemoQuarter>& demoQuarters()
{
    // Listed in the order of the towers: quarterOfTower pairs the two by position.
    static const QList<DemoQuarter> quarters{
        {32.6196, 44.0178, u"حي الأمير"_s}, {32.6098, 44.0352, u"حي المعلمين"_s}, {32.6121, 44.0206, u"حي الجزائر"_s}};
    return quarters;
}

QString demoTowerArea(int tower)
{
    static const QStringList areas{u"الزهراء"_s, u"النصر"_s, u"المعملجي"_s};
    // Towers count from 1. value() gives an empty text for a number outside the list instead of
    // failing.
    return areas.value(tower - 1);
}

QString demoPasswordOf(const DemoSubscriber& subscriber, bool account)
{
    // A password that has been set wins. Otherwise one is derived from the user id, so it needs no
    // storage and stays the same from run to run.
    const QString& set = account ? subscriber.accountPassword : subscriber.routerPassword;
    if (!set.isEmpty())
        return set;
    // The prefix makes the account and router passwords hash different texts. The remainder is
    // padded to six digits, so 42 gives "000042".
    const std::uint32_t hash = stableTextHash((account ? u"account:"_s : u"router:"_s) + subscriber.userId);
    return QStringLiteral("%1").arg(hash % 1000000, 6, 10, QLatin1Char('0'));
}

bool isActiveSubscriber(const DemoSubscriber& subscriber, const QDateTime& now)
{
    // A subscriber whose expiry equals now already counts as inactive, and a suspended one is
    // inactive whatever time is left.
    return !subscriber.suspended && subscriber.expiresAt > now;
}

QDateTime demoMonthStart(const QDateTime& now)
{
    const QDate day = now.date();
    // Midnight on the first of the month, in local time.
    return QDateTime(QDate(day.year(), day.month(), 1), QTime(0, 0));
}

DemoEarthlinkState& DemoEarthlinkState::instance()
{
    std::unique_ptr<DemoEarthlinkState>& world = processWorld();
    // Dates in the world are laid out around this first moment and do not move along with the
    // clock afterwards.
    if (!world)
        world = build(appClock().now());
    return *world;
}

std::unique_ptr<DemoEarthlinkState> DemoEarthlinkState::build(const QDateTime& now)
{
    auto state = std::make_unique<DemoEarthlinkState>();
    state->buildWorld(now);
    return state;
}

DemoSubscriber* DemoEarthlinkState::subscriberByUserId(const QString& userId) const
{
    // enter() stores the ids in lower case, so the lookup ignores case. The pointer is borrowed
    // from the shared owner in the world and is null for an unknown id.
    return subscribersByUserId.value(userId.toLower()).get();
}

DemoSubscriber* DemoEarthlinkState::subscriberByIndex(qint64 index) const
{
    // Without this check the narrowing could wrap onto a real subscriber: 4294967296 + 210000
    // would become 210000.
    if (index < INT_MIN || index > INT_MAX)
        return nullptr;
    return subscribersByIndex.value(int(index)).get();
}

const DemoDevice* DemoEarthlinkState::deviceById(const QString& id) const
{
    for (const DemoDevice& device : devices)
        if (device.id == id)
            return &device;
    return nullptr;
}

qint64 DemoEarthlinkState::debtPriceOf(const QString& planName) const
{
    // The plan is resolved first, so an unknown name is priced as the first plan. An entry in
    // debtPrices overrides the plan's own price.
    const DemoPlan& plan = planByName(planName);
    return debtPrices.value(plan.name, plan.price);
}

const DemoQuarter& DemoEarthlinkState::quarterOfTower(const QString& towerId) const
{
    // The second tower gets the second quarter, and so on. An unknown or empty tower id falls back
    // to the first quarter.
    for (qsizetype i = 0; i < towers.size() && i < demoQuarters().size(); ++i)
        if (towers[i].id == towerId)
            return demoQuarters()[i];
    return demoQuarters().first();
}

QString DemoEarthlinkState::randomMac()
{
    QStringList bytes;
    // A multiple of 4 leaves the two low bits of the first byte clear, which marks an ordinary
    // unicast, globally assigned address. The largest draw, 63, gives "FC".
    bytes << QStringLiteral("%1").arg(random.below(64) * 4, 2, 16, QLatin1Char('0')).toUpper();
    for (int i = 0; i < 5; ++i)
        bytes << QStringLiteral("%1").arg(random.below(256), 2, 16, QLatin1Char('0')).toUpper();
    return bytes.join(u':');
}

QString DemoEarthlinkState::randomFullName()
{
    // About 7 in 100 first names are female; the second name comes from the male list in either
    // case.
    const QString first = random.unit() < 0.07 ? femaleNames()[random.below(10)] : maleNames()[random.below(50)];
    QString second = maleNames()[random.below(50)];
    // Redraws until the two names differ, so the number of draws used for a full name can vary.
    while (second == first)
        second = maleNames()[random.below(50)];
    const QString family = familyNames()[random.below(30)];
    return first + u' ' + second + u' ' + family;
}

int DemoEarthlinkState::pickWeighted(const QList<int>& weights)
{
    int total = 0;
    for (const int w : weights)
        total += w;
    // Walks the weights, subtracting the ones passed. With 34, 30, 20, 11, 5 and a draw of 50, the
    // first is passed and leaves 16, which is below 30, so position 1 is chosen.
    int r = random.below(total);
    for (qsizetype i = 0; i < weights.size(); ++i) {
        if (weights[i] > r)
            return int(i);
        r -= weights[i];
    }
    // Reached when the list is empty or its weights are all 0.
    return 0;
}

DemoDevice& DemoEarthlinkState::addDevice(DemoDevice device, int upDays, const QDateTime& now)
{
    // Ids follow the order of creation, "dv_001" first, so the nine sectors take dv_001 to dv_009.
    device.id = QStringLiteral("dv_%1").arg(++m_deviceCounter, 3, 10, QLatin1Char('0'));
    const int h = random.below(23);
    const int m = random.below(59);
    // The draws above give 0 to 22 hours and 0 to 58 minutes, so devices with the same upDays
    // still differ in their start time.
    device.since = now.addSecs(-(qint64(upDays) * 86400 + qint64(h) * 3600 + qint64(m) * 60));
    device.phase = random.unit() * 6.28;
    if (device.modelLong.isEmpty())
        device.modelLong = device.model;
    // The returned reference holds only until the next device is appended, which may move the
    // list. Callers that need the device later copy its id.
    devices.append(std::move(device));
    return devices.last();
}

void DemoEarthlinkState::buildTopology(const QDateTime& now)
{
    // Starting again from 0 makes the ids depend on the order below alone.
    m_deviceCounter = 0;
    struct SectorRow
    {
        const char16_t* name;
        const char* brand;
        const char* ip;
        int tower;
        const char* model;
        const char* version;
        // Places planned for the sector, 54 over all rows. buildWorld hands them out and then
        // replaces the figure with the real count.
        int clients;
    };
    // Needed for the row with a null name, whose label is put together at run time while the
    // static table holds literals.
    const QString area3 = demoTowerArea(3);
    static const SectorRow sectors[] = {
        {u"سكتر 912 شمال", "mikrotik", "10.88.1.11", 1, "RB912UAG-5HPnD-OUT", "6.49.13", 8},
        {u"سكتر 912 جنوب", "mikrotik", "10.88.1.12", 1, "RB912UAG-5HPnD-OUT", "6.49.13", 7},
        {u"LiteAP AC شرق", "ubnt", "10.88.1.13", 1, "LAP-120", "8.7.11", 6},
        {u"سكتر 912 غرب", "mikrotik", "10.88.2.11", 2, "RB912UAG-5HPnD-OUT", "6.49.17", 7},
        {u"NanoStation M5", "ubnt", "10.88.2.12", 2, "NSM5", "6.3.13", 5},
        {u"LiteAP GPS", "ubnt", "10.88.2.13", 2, "LAP-GPS", "8.7.11", 6},
        {nullptr, "mikrotik", "10.88.3.11", 3, "RB912UAG-5HPnD-OUT", "6.49.17", 6},
        {u"LiteBeam 5AC Gen2", "ubnt", "10.88.3.12", 3, "LBE-5AC-Gen2", "8.7.11", 5},
        {u"NanoStation Loco M5", "ubnt", "10.88.3.13", 3, "LOCOM5", "6.3.13", 4},
    };
    for (const SectorRow& row : sectors) {
        DemoDevice d;
        d.name = row.name ? QString::fromUtf16(row.name) : u"سكتر 912 "_s + area3;
        d.brand = QString::fromLatin1(row.brand);
        d.kind = u"sector"_s;
        d.ip = QString::fromLatin1(row.ip);
        d.towerId = u"tw_"_s + QString::number(row.tower);
        d.model = QString::fromLatin1(row.model);
        d.version = QString::fromLatin1(row.version);
        d.etherSpeed = d.brand == u"mikrotik" ? u"1Gbps"_s : u"1000Mbps"_s;
        d.clients = row.clients;
        // Signals run from -45 to -56 and ccq from 82 to 96.
        d.signal = -45 - random.below(12);
        d.ccq = 82 + random.below(15);
        d.baseTrafficMbps = 0;
        d.swing = 1;
        // Drawn ahead of addDevice, which makes three more draws of its own, so the order of the
        // sequence is plain.
        const int upDays = 6 + random.below(80);
        addDevice(std::move(d), upDays, now);
    }

    // Adds one end of a radio link. An empty parent makes it the master, any other the slave of
    // that device, and the brand follows from the start of the model name.
    const auto link = [this, &now](const QString& name, const QString& ip, const QString& tower, const QString& model,
                          const QString& version, int signal, int ccq, double traffic, double swing,
                          const QString& parent, int upDays) -> DemoDevice& {
        DemoDevice d;
        d.name = name;
        d.brand = model.startsWith(u"B5") ? u"mimosa"_s : u"ubnt"_s;
        d.kind = parent.isEmpty() ? u"link_master"_s : u"link_slave"_s;
        d.ip = ip;
        d.towerId = tower;
        d.model = model;
        d.version = version;
        d.etherSpeed = u"1000Mbps"_s;
        d.signal = signal;
        d.ccq = ccq;
        d.baseTrafficMbps = traffic;
        d.swing = swing;
        d.parentId = parent;
        return addDevice(std::move(d), upDays, now);
    };
    // The provider's link.
    const QString master = link(
        u"ماستر المزود"_s, u"10.88.0.2"_s, QString(), u"AF-5XHD"_s, u"1.2.0"_s, -46, 98, 210, 0.42, QString(), 64)
                               .id;
    // The master's id was copied before this call, since adding the slave may move the devices and
    // leave a reference to the master dangling.
    const QString slave
        = link(u"سليف برج 1"_s, u"10.88.0.3"_s, u"tw_1"_s, u"AF-5XHD"_s, u"1.2.0"_s, -47, 98, 205, 0.42, master, 64).id;
    links.append({master, slave});

    struct TowerLink
    {
        const char* label;
        const char* model;
        const char* version;
        const char* masterIp;
        const char* slaveIp;
        int masterTower;
        int slaveTower;
        int signal;
        double traffic;
    };
    static const TowerLink towerLinks[] = {
        {"Mimosa B5x", "B5x", "2.8.0.1", "10.88.0.21", "10.88.0.22", 1, 2, -49, 92},
        {"PowerBeam 620", "PBE-5AC-620", "8.7.11", "10.88.0.31", "10.88.0.32", 2, 3, -53, 48},
        {"NanoBeam AC", "NBE-5AC-Gen2", "8.7.11", "10.88.0.41", "10.88.0.42", 1, 3, -57, 22},
    };
    for (const TowerLink& row : towerLinks) {
        const QString label = QString::fromLatin1(row.label);
        // Draws are made in separate statements because the order in which call arguments are
        // evaluated is not fixed; inside the call they could swap values between compilers.
        const int masterCcq = 92 + random.below(7);
        const int masterUp = 25 + random.below(90);
        const QString masterId = link(label + u' ' + demoTowerArea(row.masterTower), QString::fromLatin1(row.masterIp),
            u"tw_"_s + QString::number(row.masterTower), QString::fromLatin1(row.model),
            QString::fromLatin1(row.version), row.signal, masterCcq, row.traffic, 1, QString(), masterUp)
                                     .id;
        // The far end reads 1 to 3 weaker than the master, so -49 becomes -50 to -52.
        const int slaveSignal = row.signal - 1 - random.below(3);
        const int slaveCcq = 92 + random.below(7);
        const int slaveUp = 25 + random.below(90);
        // The slave carries 94% of the master's traffic, 86.48 for 92, and names the master as its
        // parent.
        const QString slaveId = link(label + u' ' + demoTowerArea(row.slaveTower), QString::fromLatin1(row.slaveIp),
            u"tw_"_s + QString::number(row.slaveTower), QString::fromLatin1(row.model),
            QString::fromLatin1(row.version), slaveSignal, slaveCcq, row.traffic * 0.94, 1, masterId, slaveUp)
                                    .id;
        links.append({masterId, slaveId});
    }

    struct SwitchRow
    {
        QString name;
        const char* ip;
        int tower;
        const char* model;
        const char* version;
        double traffic;
    };
    const SwitchRow switches[] = {
        {u"سويج "_s + demoTowerArea(1) + u" الرئيسي"_s, "10.88.1.2", 1, "CRS326-24G-2S+RM", "7.16.2", 192},
        {u"سويج PoE "_s + demoTowerArea(2), "10.88.2.2", 2, "CSS610-8P-2S+IN", "2.17", 98},
    };
    for (const SwitchRow& row : switches) {
        DemoDevice d;
        d.name = row.name;
        d.brand = u"mikrotik"_s;
        d.kind = u"switch"_s;
        d.ip = QString::fromLatin1(row.ip);
        d.towerId = u"tw_"_s + QString::number(row.tower);
        d.model = QString::fromLatin1(row.model);
        d.version = QString::fromLatin1(row.version);
        d.etherSpeed = u"1Gbps"_s;
        d.baseTrafficMbps = row.traffic;
        // Switches have been up for 40 to 159 days and leave the radio fields at their defaults.
        const int upDays = 40 + random.below(120);
        addDevice(std::move(d), upDays, now);
    }
}

void DemoEarthlinkState::enter(const std::shared_ptr<DemoSubscriber>& subscriber)
{
    // Both lookups share ownership with the list. Entering an index or id a second time replaces
    // the earlier lookup entry, so they need to be unique.
    subscribersByIndex.insert(subscriber->index, subscriber);
    subscribersByUserId.insert(subscriber->userId.toLower(), subscriber);
}

void DemoEarthlinkState::buildWorld(const QDateTime& now)
{
    // The towers must be in place before the subscribers are located, since quarterOfTower
    // searches this list.
    for (int i = 1; i <= 3; ++i)
        towers.append({u"tw_"_s + QString::number(i), u"برج "_s + demoTowerArea(i)});
    buildTopology(now);

    for (int j = 0; j < 80; ++j) {
        auto s = std::make_shared<DemoSubscriber>();
        s->plan = demoPlans()[pickWeighted(planWeights())].name;
        // About 78% expire in 72 to 719 hours, 8% in 2 to 71 hours, which demoAccountStatus counts
        // as expiring soon, and the rest ran out 6 to 965 hours ago.
        const double f = random.unit();
        if (f < 0.78)
            s->expiresAt = now.addSecs(qint64(72 + random.below(648)) * 3600);
        else if (f < 0.86)
            s->expiresAt = now.addSecs(qint64(2 + random.below(70)) * 3600);
        else
            s->expiresAt = now.addSecs(-qint64(6 + random.below(960)) * 3600);
        // Matches the 30 days a refill grants. The longest expiry, 719 hours ahead, puts the
        // activation one hour ago, so none lies in the future.
        s->activatedAt = s->expiresAt.addDays(-30);
        const int a = random.below(5);
        const int b = random.below(3);
        // Steps of 3 with an offset of 0 to 2 keep the ids unique: the second subscriber gets
        // 1103, 1104 or 1105, padded to six digits.
        s->userId = QStringLiteral("%1").arg(1100 + 3 * j + b, 6, 10, QLatin1Char('0')) + u"@tamiq7"_s;
        s->displayName = randomFullName();
        s->phone = u"07"_s + mobilePrefixes()[random.below(6)] + u" XXX XXXX"_s;
        const int ipB = 150 + random.below(4);
        const int ipC = random.below(250);
        const int ipD = 2 + random.below(250);
        s->ip = u"10."_s + QString::number(ipB) + u'.' + QString::number(ipC) + u'.' + QString::number(ipD);
        s->mac = randomMac();
        s->landmark = demoLandmarks()[random.below(12)];
        s->signal = -40 - random.below(19);
        // Steps of 7 with an offset of 0 to 4 keep the indexes unique. The highest possible is
        // 210557, well below the 219900 from which addSubscriber counts.
        s->index = 210000 + 7 * j + a;
        // The draw is made for unexpired subscribers alone, about 2 in 100 of whom end up
        // suspended.
        if (s->expiresAt > now)
            s->suspended = random.unit() < 0.02;
        // The last login lies 3 to 1802 minutes back and is filled in for offline subscribers too.
        s->loginAt = now.addSecs(-qint64(3 + random.below(1800)) * 60);
        s->downloadGb = random.unit() * 38 + 0.4;
        // Upload comes to between 5% and 17% of the download.
        s->uploadGb = s->downloadGb * (random.unit() * 0.12 + 0.05);
        subscribers.append(s);
        enter(s);
    }

    // Who is online, and on which sector: the sectors' places, shuffled over the active subscribers.
    QList<std::shared_ptr<DemoSubscriber>> active;
    for (const auto& s : subscribers)
        if (isActiveSubscriber(*s, now))
            active.append(s);
    // Shuffling the subscribers decides who is online at all if there are more of them than
    // places.
    random.shuffle(active);
    QList<QString> places;
    // Pointers into the device list, usable because no device is added while they are in use.
    QList<const DemoDevice*> sectors;
    QList<int> sectorWeights;
    for (const DemoDevice& d : devices) {
        if (d.kind != u"sector")
            continue;
        sectors.append(&d);
        sectorWeights.append(d.clients);
        // A sector appears once for each planned client, so shuffling the places fills no sector
        // beyond its plan.
        for (int i = 0; i < d.clients; ++i)
            places.append(d.id);
    }
    random.shuffle(places);
    // The shorter list sets the number, so at most 54 are online.
    const qsizetype online = std::min(active.size(), places.size());
    for (qsizetype i = 0; i < online; ++i) {
        active[i]->online = true;
        active[i]->sectorId = places[i];
    }

    for (const auto& s : subscribers) {
        // Offline subscribers get a sector as well, with larger sectors more likely, because the
        // location below is found through it.
        if (s->sectorId.isEmpty())
            s->sectorId = sectors[pickWeighted(sectorWeights)]->id;
        // Sector ids were taken from the device list above, so the lookup finds a device here.
        const DemoQuarter& quarter = quarterOfTower(deviceById(s->sectorId)->towerId);
        // Scatters the homes up to 0.0055 degrees of latitude and 0.0065 of longitude around the
        // quarter's centre, roughly 600 metres each way.
        s->latitude = quarter.latitude + (random.unit() - 0.5) * 0.011;
        s->longitude = quarter.longitude + (random.unit() - 0.5) * 0.013;
        s->neighbourhood = quarter.name;
    }

    for (DemoDevice& d : devices) {
        if (d.kind != u"sector")
            continue;
        // Replaces the planned places with the subscribers really online, so the device and
        // subscriber lists agree.
        d.clients = int(std::count_if(subscribers.cbegin(), subscribers.cend(),
            [&d](const auto& s) { return s->online && s->sectorId == d.id; }));
        // Eight clients give 31.2 and an empty sector still shows 4.
        d.baseTrafficMbps = d.clients * 3.4 + 4;
    }

    // Newest activation first. addSubscriber keeps this up by putting a newcomer at the front.
    std::stable_sort(subscribers.begin(), subscribers.end(),
        [](const auto& x, const auto& y) { return x->activatedAt > y->activatedAt; });

    const QDateTime m0 = demoMonthStart(now);
    const QDateTime m1 = m0.addMonths(-1);
    qint64 serial = 261824100;
    for (const auto& s : subscribers) {
        // Refills are made for activations of this month and the last; anything at or before the
        // start of last month is left out.
        if (s->activatedAt <= m1)
            continue;
        // Gaps of 7 to 46 keep the serials rising and unique; 80 subscribers reach 261827780 at
        // most.
        serial += 7 + random.below(40);
        // One refill for a subscriber at this point, so the bare user id serves as its key.
        refills.append({s->userId, s->userId, s->displayName, s->plan, s->activatedAt, QString::number(serial)});
    }
    std::stable_sort(
        refills.begin(), refills.end(), [](const DemoRefill& x, const DemoRefill& y) { return x.date > y.date; });

    for (const DemoRefill& r : refills) {
        // About 6% of last month's refills and 17% of this month's stay unpaid. Paid ones are
        // recorded by key; a refill without a mark counts as debt.
        const double unpaidChance = r.date < m0 ? 0.06 : 0.17;
        if (random.unit() >= unpaidChance)
            paidRefillKeys.insert(r.key);
    }

    for (int b = 0; b < 3; ++b) {
        // Takes positions 4 to 63 of the sorted list, which holds 80. The same subscriber may be
        // drawn twice and then owes two items.
        const DemoSubscriber& s = *subscribers[4 + random.below(60)];
        const SpecialItem& item = specialItems()[random.below(5)];
        // Between 2 and 21 days ago.
        const QDateTime date = now.addDays(-(2 + random.below(20)));
        specialDebts.of(s.userId).append({u"sp_"_s + QString::number(1000 + b), item.label, item.amount, date, false});
    }
}

QString DemoEarthlinkState::newRecordId(QStringView prefix)
{
    // Two ids asked for within one millisecond still differ, and a clock set back does not repeat
    // one: if the last was 1000 and the clock says 1000, the next is 1001.
    m_lastRecordMs = std::max(nowMs(), m_lastRecordMs + 1);
    return prefix.toString() + QString::number(m_lastRecordMs);
}

DemoRefill DemoEarthlinkState::refill(DemoSubscriber& subscriber, const QDateTime& now, bool fromCard)
{
    // Renews the subscriber for 30 days and records an unpaid refill at the front of the list. The
    // returned value is a copy.
    const DemoPlan& plan = planByName(subscriber.plan);
    // A card refill leaves the balance as it is.
    if (!fromCard)
        balance -= double(plan.cost);
    // Time left is kept: with 5 days to go the new expiry is 35 days away, while an expired
    // subscriber gets 30 days from now.
    subscriber.expiresAt = (subscriber.expiresAt > now ? subscriber.expiresAt : now).addSecs(30LL * 24 * 3600);
    subscriber.activatedAt = now;
    subscriber.suspended = false;
    const QDateTime m0 = demoMonthStart(now);
    // Counted before the new refill is added. No earlier one this month keeps the bare user id as
    // key; one earlier gives "~2", two give "~3".
    const auto earlier = std::count_if(refills.cbegin(), refills.cend(),
        [&](const DemoRefill& r) { return r.userId == subscriber.userId && r.date >= m0; });
    DemoRefill r;
    r.key = earlier == 0 ? subscriber.userId : subscriber.userId + u'~' + QString::number(earlier + 1);
    r.userId = subscriber.userId;
    r.displayName = earlier == 0 ? subscriber.displayName
                                 : subscriber.displayName + u" (تجديد "_s + QString::number(earlier + 1) + u')';
    r.plan = subscriber.plan;
    r.date = now;
    // Starts above the highest serial buildWorld can hand out and rises with the length of the
    // list.
    r.serial = QString::number(refills.size() + 261829000);
    // An earlier month's refill under the same key keeps its own paid mark under a key of its own:
    // else paying (or having paid) that month would hide this new month's debt.
    const bool keyWasPaid = paidRefillKeys.remove(r.key);
    for (DemoRefill& older : refills) {
        if (older.key != r.key)
            continue;
        // A March refill of "001103@tamiq7" gets the same key with "~m", the year and "-03" added.
        // The user id still stands before the first tilde.
        older.key += u"~m"_s + older.date.toString(u"yyyy-MM"_s);
        if (keyWasPaid)
            paidRefillKeys.insert(older.key);
    }
    // Put at the front so that the newest refill stays first, and after the loop above so that it
    // is not renamed itself.
    refills.prepend(r);
    return r;
}

DemoSubscriber& DemoEarthlinkState::addSubscriber(const QString& userId, const QString& displayName,
    const QString& phone, const QString& planName, const QDateTime& now, bool testUser)
{
    // The count before the newcomer is added feeds the address, landmark and index. With 80
    // subscribers the last two octets are 120 and 100, the landmark is the ninth and the index
    // 219980.
    const int n = int(subscribers.size());
    auto s = std::make_shared<DemoSubscriber>();
    s->ip = u"10.151."_s + QString::number(n % 200 + 40) + u'.' + QString::number(n % 230 + 20);
    s->mac = randomMac();
    s->landmark = demoLandmarks()[n % 12];
    s->index = n + 219900;
    s->userId = userId;
    s->displayName = displayName;
    s->phone = phone;
    s->plan = planName;
    // No time is left yet, so the refill below grants exactly 30 days from now.
    s->expiresAt = now;
    s->activatedAt = now;
    s->signal = -44;
    s->online = true;
    s->loginAt = now.addSecs(-120);
    s->downloadGb = 0.18;
    s->uploadGb = 0.02;
    DemoDevice* least = nullptr;
    // Finds the sector with the fewest clients; on a tie the first one in the list stays chosen.
    for (DemoDevice& d : devices)
        if (d.kind == u"sector" && (!least || d.clients < least->clients))
            least = &d;
    if (least) {
        s->sectorId = least->id;
        // The newcomer is online, so the sector's count has to rise with it.
        ++least->clients;
        const DemoQuarter& quarter = quarterOfTower(least->towerId);
        // A fixed offset from the quarter's centre, using no random draw.
        s->latitude = quarter.latitude + 0.0021;
        s->longitude = quarter.longitude - 0.0017;
        s->neighbourhood = quarter.name;
    }
    subscribers.prepend(s);
    enter(s);
    // A test user gets 24 hours and uses up one of the remaining tests, with no refill and so no
    // debt or charge. Anyone else goes through refill(), which takes the plan's cost from the
    // balance and leaves the first month unpaid.
    if (testUser) {
        s->expiresAt = now.addSecs(24 * 3600);
        --testsLeft;
    } else {
        refill(*s, now);
    }
    // Valid after the return because the list and the lookups share ownership of the object.
    return *s;
}

} // namespace orvex
