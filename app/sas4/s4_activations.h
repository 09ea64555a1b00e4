#pragma once

// What the SAS4 debts are made of: the panel's activations (each a month the subscriber owes),
// read back to the first day of the previous month, the end-user price of each plan (one panel
// request a plan, kept 30 minutes for the same plan list), and whether the activations of the
// reseller's sub-managers count too.

#include "app/base/json.h"
#include "app/sas4/s4_records.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace orvex {

class Sas4Client;

namespace s4keys {
inline const QString subManagers = QStringLiteral("s4_sub_managers_v1");
} // namespace s4keys

struct Sas4Activation
{
    qint64 id = 0;
    // Panel wall time, no offset.
    std::optional<QDateTime> createdAt;
    qint64 userId = 0;
    QString username;
    QString firstname;
    QString lastname;
    QString planName;
    double userPrice = 0;
    std::optional<QDateTime> newExpiration;
    QString method;
    bool refunded = false;

    static Sas4Activation fromJson(const JsonObject& row);
};

// The refill the backend makes a debt of; none without a creation time, a username or an id.
std::optional<JsonObject> activationToRefill(const Sas4Activation& activation, int offsetMinutes);

// The first day of the previous month at midnight (December 1 of the last year in January), less
// the offset's size so that no activation of that day falls out on the panel's clock.
QDateTime sas4WindowStart(const QDateTime& now, int offsetMinutes);

// "index/activations" newest first, paged until the first row older than `windowStart`.
QCoro::Task<QList<Sas4Activation>> fetchSas4Activations(
    std::shared_ptr<Sas4Client> client, QDateTime windowStart, std::optional<qint64> managerId, bool subManagers);

// "profile/price/user/<id>": a number or numeric text; none otherwise.
QCoro::Task<std::optional<double>> fetchPlanUserPrice(std::shared_ptr<Sas4Client> client, qint64 planId);

// The id, name and end-user price of every plan in order: a change of any makes the cache stale.
QString sas4PlanKey(const QList<Sas4Plan>& plans);

// The end-user price of each plan by name, asked of the panel once per plan list and 30 minutes.
class Sas4PlanPriceCache
{
public:
    static constexpr qint64 kKeepMs = 30 * 60'000;

    // A plan's panel price above 0, else its own end-user price above 0, else left out; a panel
    // refusal of one plan falls back so, any other failure ends the call.
    QCoro::Task<> load(std::shared_ptr<Sas4Client> client, QList<Sas4Plan> plans);
    const QHash<QString, double>& prices() const { return m_held->prices; }
    // Also cuts off a load under way: it ends into what was cleared.
    void clear();
    // How many panel price reads were made (tests).
    int reads() const { return *m_reads; }

private:
    // Held apart from the cache, so that a load the panel answers after the cache is gone writes
    // into what the load itself keeps alive.
    struct Held
    {
        std::optional<qint64> storedAtMs;
        QString key;
        QHash<QString, double> prices;
    };
    std::shared_ptr<Held> m_held = std::make_shared<Held>();
    std::shared_ptr<int> m_reads = std::make_shared<int>(0);
};

// One number over the list in order: each subscriber's id, username, enabled flag, expiry and plan.
quint64 usersFingerprint(const QList<Sas4Subscriber>& subscribers);

} // namespace orvex
