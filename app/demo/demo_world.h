#pragma once

// The one sample world of the store-review demo: a small fixed-wireless network (towers, sectors,
// links, switches) and its EarthLink subscribers with refills and debts. Built once per process from
// a fixed seed, so every run shows the same world with its dates around the time it was built;
// the mock panel's and backend's answers read it and a few of them change it.

#include "app/demo/demo_random.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <utility>

namespace orvex {

struct DemoPlan
{
    int index = 1;
    QString name;
    qint64 cost = 0; // the reseller's
    qint64 price = 0; // the end user's
    bool canAddWithTest = false;
};

// Economy, Plus, Standard, Turbo, More.
const QList<DemoPlan>& demoPlans();
// The plan of that name, else the first.
const DemoPlan& planByName(const QString& name);
// None when no plan has that index.
const DemoPlan* planByIndex(qint64 index);

struct DemoSubscriber
{
    int index = 0;
    QString userId;
    QString displayName;
    QString phone;
    QString plan;
    QDateTime expiresAt;
    QDateTime activatedAt;
    QString ip;
    QString mac;
    double latitude = 0;
    double longitude = 0;
    QString landmark;
    QString neighbourhood;
    QString sectorId;
    int signal = 0;
    bool suspended = false;
    bool online = false;
    QDateTime loginAt;
    double downloadGb = 0;
    double uploadGb = 0;
    // Set by the reviewer's edits; empty passwords read as the ones made from the user id.
    QString routerPassword;
    QString accountPassword;
    QString deviceLock;
};

// The subscriber's router or account password: the one the reviewer set, else six digits made
// from the user id (no draw of the world's generator, so the world stays as it is built).
QString demoPasswordOf(const DemoSubscriber& subscriber, bool account);

// One 30-day refill: an invoice of the panel and a monthly debt of the debts answers.
struct DemoRefill
{
    // The user id for the first refill of a calendar month, user id + "~" + N for the N-th.
    QString key;
    QString userId;
    QString displayName;
    QString plan;
    QDateTime date;
    QString serial;
};

struct DemoSpecialDebt
{
    QString id;
    QString note;
    qint64 amount = 0;
    QDateTime date;
    bool paid = false;
};

struct DemoPartialPayment
{
    qint64 amount = 0;
    QDateTime date;
    QString id;
};

struct DemoTower
{
    QString id;
    QString name;
};

struct DemoQuarter
{
    double latitude = 0;
    double longitude = 0;
    QString name;
};

struct DemoDevice
{
    QString id;
    QString name;
    QString brand; // "mikrotik", "ubnt", "mimosa"
    QString kind; // "sector", "link_master", "link_slave", "switch"
    QString ip;
    QString towerId;
    QString model;
    QString modelLong;
    QString version;
    QString etherSpeed;
    int clients = 0;
    int signal = 0; // dBm, 0: none
    int ccq = 0; // percent, 0: none
    double baseTrafficMbps = 40;
    QString parentId;
    QDateTime since;
    double phase = 0;
    double swing = 1;
};

// A list kept by user id in the order the users first appeared.
template <typename T> class DemoUserLists
{
public:
    QList<T>& of(const QString& userId)
    {
        for (auto& [user, list] : m_entries)
            if (user == userId)
                return list;
        m_entries.append({userId, QList<T>()});
        return m_entries.last().second;
    }
    const QList<T>* find(const QString& userId) const
    {
        for (const auto& [user, list] : m_entries)
            if (user == userId)
                return &list;
        return nullptr;
    }
    void remove(const QString& userId)
    {
        m_entries.removeIf([&userId](const auto& entry) { return entry.first == userId; });
    }
    QList<std::pair<QString, QList<T>>>& entries() { return m_entries; }
    const QList<std::pair<QString, QList<T>>>& entries() const { return m_entries; }

private:
    QList<std::pair<QString, QList<T>>> m_entries;
};

class DemoEarthlinkState
{
public:
    static constexpr quint64 kSeed = 20261025;

    // The process's world, built at the first call from the clock's now.
    static DemoEarthlinkState& instance();
    // A world of its own built at `now` (tests compare builds).
    static std::unique_ptr<DemoEarthlinkState> build(const QDateTime& now);

    DemoRandom random{kSeed};
    double balance = 700000;
    int testsLeft = 6;
    QString linkedAccount;
    QList<std::shared_ptr<DemoSubscriber>> subscribers;
    QHash<int, std::shared_ptr<DemoSubscriber>> subscribersByIndex;
    // Keyed by the user id in lower case.
    QHash<QString, std::shared_ptr<DemoSubscriber>> subscribersByUserId;
    QList<DemoRefill> refills; // newest first
    QSet<QString> paidRefillKeys;
    DemoUserLists<DemoSpecialDebt> specialDebts;
    DemoUserLists<DemoPartialPayment> partialPayments;
    QList<DemoTower> towers;
    QList<DemoDevice> devices;
    QList<std::pair<QString, QString>> links; // master id, slave id
    // The debts' prices the reviewer set, by plan name; a plan without one costs its end-user price.
    QHash<QString, qint64> debtPrices;

    DemoSubscriber* subscriberByUserId(const QString& userId) const;
    DemoSubscriber* subscriberByIndex(qint64 index) const;
    const DemoDevice* deviceById(const QString& id) const;
    qint64 debtPriceOf(const QString& planName) const;
    // The quarter of a tower (by its position among the towers); the first when unknown.
    const DemoQuarter& quarterOfTower(const QString& towerId) const;

    // An id no other record of the world has: the answer's time in milliseconds after `prefix`,
    // moved past the last one handed out, so that two records made at one instant stay two.
    QString newRecordId(QStringView prefix);
    // A 30-day refill at `now`: charged to the balance unless paid by card.
    DemoRefill refill(DemoSubscriber& subscriber, const QDateTime& now, bool fromCard = false);
    // A new subscriber at the front, online on the least loaded sector, refilled from the balance;
    // a test user instead runs for 24 hours on the test credit, without a refill.
    DemoSubscriber& addSubscriber(const QString& userId, const QString& displayName, const QString& phone,
        const QString& planName, const QDateTime& now, bool testUser = false);

    // The draws of the world's own generator.
    QString randomMac();
    QString randomFullName();
    int pickWeighted(const QList<int>& weights);

private:
    void buildWorld(const QDateTime& now);
    void buildTopology(const QDateTime& now);
    DemoDevice& addDevice(DemoDevice device, int upDays, const QDateTime& now);
    void enter(const std::shared_ptr<DemoSubscriber>& subscriber);

    int m_deviceCounter = 0;
    qint64 m_lastRecordMs = 0;
};

// Not suspended and not yet expired at `now`.
bool isActiveSubscriber(const DemoSubscriber& subscriber, const QDateTime& now);
// Day 1 of `now`'s month at 00:00.
QDateTime demoMonthStart(const QDateTime& now);

// The authored Arabic texts of the world.
const QStringList& demoLandmarks();
const QList<DemoQuarter>& demoQuarters();
// The area name of tower 1..3 (the tower's name without "برج ").
QString demoTowerArea(int tower);

} // namespace orvex
