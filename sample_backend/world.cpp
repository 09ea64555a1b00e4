/*
 * Builds the sample backend's data in memory once, in the constructor, and then serves look-ups
 * and changes on it. Most look-ups walk a list; a subscriber is found by name through a hash that
 * holds positions in the subscriber vector. Those positions stay right because removal only sets a
 * flag, which the subscriber look-ups and the count then skip. Debtors are really erased once
 * nothing is left on them. Look-ups hand out pointers and references into the containers, so none
 * may be kept across an addition or erasure there.
 */
#include "sample_backend/world.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

// Lower-casing makes the index ignore case, as the debtor and user name look-ups do: router 7 with
// "Ali" and with "ALI" both give "7|ali". Each key for the index has to be built here.
QString subscriberKey(qint64 routerId, const QString& username)
{
    return QString::number(routerId) + u'|' + username.toLower();
}

struct Plan
{
    const char* name;
    qint64 price;
};

// The plans of the sample routers, cheapest first, with their monthly price in dinars.
constexpr Plan kPlans[] = {
    {"Basic", 25000},
    {"Light", 30000},
    {"Economy", 35000},
    {"Plus", 40000},
    {"Standard", 45000},
    {"Turbo", 55000},
    {"More", 65000},
    {"Business", 100000},
    {"ADMIN", 0},
    {"default", 0},
};

} // namespace

bool User::may(const QString& permission) const
{
    // Every role but the collector's passes, whatever its permission list holds. For a collector
    // the first entry with the key decides, and a key that is not listed counts as refused.
    if (!isCollector())
        return true;
    for (const Permission& p : permissions) {
        if (p.key == permission)
            return p.granted;
    }
    return false;
}

qint64 Debtor::itemsTotal() const
{
    qint64 total = 0;
    for (const DebtItem& item : items)
        total += item.amountFull;
    return total;
}

qint64 Debtor::partialTotal() const
{
    qint64 total = 0;
    for (const PartialPayment& p : partials)
        total += p.amountFull;
    return total;
}

World::World(Options options)
    : m_today(options.today.isValid() ? options.today : QDate::currentDate()), m_clock(std::move(options.clock))
{
    // Started at 09:00 on the seeded day, history ends at 08:59; started at 15:00, it ends at
    // noon. When the seeded day is another day than the clock's, noon stands.
    const QDateTime started = now().addSecs(-60);
    m_historyEnd = started.date() == m_today ? std::min(seededAt(), started) : seededAt();
    m_devices.size = qMax(0, options.devices);
    earthlinkPanel.resellerSubscribers = qMax(0, options.earthlinkSubscribers);
    seed(qMax(0, options.subscribers), options.firstRouterDebtors);
}

void World::seed(int subscriberCount, int firstRouterDebtors)
{
    // A debtor made by debtorFor() copies name, phone and plan from the subscriber's record, so
    // subscribers have to be in place before debts.
    seedUsers();
    seedRouters();
    seedSubscribers(subscriberCount);
    seedDebts(firstRouterDebtors);
    seedCollections();
    seedAnnouncements();
    m_nano.seed(*this);
}

User* World::userById(qint64 id)
{
    for (User& u : m_users) {
        if (u.id == id)
            return &u;
    }
    return nullptr;
}

User* World::userByUsername(const QString& username)
{
    for (User& u : m_users) {
        if (u.username.compare(username, Qt::CaseInsensitive) == 0)
            return &u;
    }
    return nullptr;
}

User* World::userByToken(const QString& token)
{
    // A new User has an empty token and tokenLive set, so without this check an empty token would
    // match an account that was given none.
    if (token.isEmpty())
        return nullptr;
    for (User& u : m_users) {
        if (u.tokenLive && u.token == token)
            return &u;
    }
    return nullptr;
}

Router* World::router(qint64 id)
{
    for (Router& r : m_routers) {
        if (r.id == id)
            return &r;
    }
    return nullptr;
}

QList<Router*> World::routersOf(qint64 ownerId)
{
    QList<Router*> list;
    for (Router& r : m_routers) {
        if (r.ownerId == ownerId)
            list.append(&r);
    }
    return list;
}

Subscriber* World::subscriber(qint64 routerId, const QString& username)
{
    const auto it = m_subscriberIndex.constFind(subscriberKey(routerId, username));
    if (it == m_subscriberIndex.cend())
        return nullptr;
    Subscriber& s = m_subscribers[*it];
    return s.removed ? nullptr : &s;
}

Subscriber* World::subscriberById(qint64 routerId, const QString& id)
{
    for (Subscriber& s : m_subscribers) {
        if (s.routerId == routerId && s.id == id && !s.removed)
            return &s;
    }
    return nullptr;
}

Subscriber& World::addSubscriber(Subscriber s)
{
    // The key is taken before the move empties s. Adding a name again points the index at the new
    // record, and an older one keeps its place in the vector.
    const QString key = subscriberKey(s.routerId, s.username);
    m_subscribers.push_back(std::move(s));
    m_subscriberIndex.insert(key, m_subscribers.size() - 1);
    return m_subscribers.back();
}

void World::removeSubscriber(Subscriber& s)
{
    // Erasing the record instead would shift the later ones and leave their indexed positions
    // wrong.
    s.removed = true;
    s.online = false;
}

int World::subscriberCount() const
{
    int count = 0;
    for (const Subscriber& s : m_subscribers)
        count += s.removed ? 0 : 1;
    return count;
}

Debtor* World::debtor(qint64 routerId, const QString& username)
{
    for (Debtor& d : m_debtors) {
        if (d.routerId == routerId && d.username.compare(username, Qt::CaseInsensitive) == 0)
            return &d;
    }
    return nullptr;
}

Debtor& World::debtorFor(qint64 routerId, const QString& username)
{
    if (Debtor* d = debtor(routerId, username))
        return *d;
    Debtor d;
    d.routerId = routerId;
    d.username = username;
    // The subscriber's own spelling of the name replaces the caller's. Without a subscriber the
    // debtor still comes into being, with just the router and the name as given.
    if (const Subscriber* s = subscriber(routerId, username)) {
        d.username = s->username;
        d.displayName = s->name;
        d.phone = s->phone;
        d.profile = s->plan;
    }
    m_debtors.append(d);
    return m_debtors.last();
}

void World::dropSettledDebtors()
{
    m_debtors.removeIf([](const Debtor& d) { return d.items.isEmpty() && d.partials.isEmpty() && d.paid.isEmpty(); });
}

qint64 World::planPrice(const QString& plan)
{
    for (const Plan& p : kPlans) {
        if (plan == QLatin1String(p.name))
            return p.price;
    }
    // An unknown plan costs 0 just as the free ones do, so a price of 0 alone doesn't tell them
    // apart; isFreePlan() does. Names match by exact case.
    return 0;
}

const QStringList& World::planNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const Plan& p : kPlans)
            list.append(QString::fromLatin1(p.name));
        return list;
    }();
    return names;
}

bool World::isFreePlan(const QString& plan)
{
    return plan == u"ADMIN" || plan == u"default";
}

QString stamp(const QDateTime& moment)
{
    return moment.toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

QString monthKeyOf(const QDate& date)
{
    return date.toString(u"yyyy-MM"_s);
}

} // namespace orvex::sample
