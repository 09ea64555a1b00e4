#pragma once

// What a reseller does to one EarthLink subscriber: the requests (refill from the balance, extend
// by a day, plan, passwords, the subscriber object's changes), the cost of a plan, which actions a
// user may see for a subscriber, and which failures mean the deposit password was refused.

#include "app/base/json.h"
#include "app/earthlink/el_records.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace orvex {

class EarthlinkClient;
struct SessionUser;

enum class ElPasswordKind { account, router };

// Each request as it is sent: the path and the JSON body, its fields in EarthLink's order.
struct ElActionRequest
{
    QString path;
    JsonObject body;
};

ElActionRequest changePasswordRequest(
    qint64 index, const QString& username, const QString& newPassword, ElPasswordKind kind);
ElActionRequest changePlanRequest(qint64 index, const QString& username, qint64 accountIndex);
ElActionRequest extendRequest(qint64 index);
ElActionRequest refillFromBalanceRequest(const QString& username, const QString& depositPassword);
ElActionRequest showPasswordRequest(qint64 index, const QString& username, ElPasswordKind kind);

QCoro::Task<> changeSubscriberPassword(
    std::shared_ptr<EarthlinkClient> client, qint64 index, QString username, QString newPassword, ElPasswordKind kind);
QCoro::Task<> changeSubscriberPlan(
    std::shared_ptr<EarthlinkClient> client, qint64 index, QString username, qint64 accountIndex);
QCoro::Task<> extendSubscriber24h(std::shared_ptr<EarthlinkClient> client, qint64 index);
QCoro::Task<> refillFromBalance(std::shared_ptr<EarthlinkClient> client, QString username, QString depositPassword);
// The password as text; empty when EarthLink gives none.
QCoro::Task<QString> showSubscriberPassword(
    std::shared_ptr<EarthlinkClient> client, qint64 index, QString username, ElPasswordKind kind);

// A change of the whole subscriber object that "user/" + index answers.
using ElSubscriberChange = std::function<void(JsonObject&)>;
ElSubscriberChange suspendChange(bool reactivate);
// The empty MAC removes the lock.
ElSubscriberChange deviceLockChange(const QString& mac);
ElSubscriberChange displayNameChange(const QString& name);
// The object as it is posted back: the change applied, "userIndex" set, in "userObject" too.
JsonObject changedSubscriberObject(const JsonObject& answer, qint64 index, const ElSubscriberChange& change);
// GET "user/" + index, then POST the whole changed object; "Subscriber not found." when the
// answer is no object.
QCoro::Task<> updateSubscriber(std::shared_ptr<EarthlinkClient> client, qint64 index, ElSubscriberChange change);

// A number, or an object's "value", "Value", "cost" or "price" read as one; none otherwise.
std::optional<double> readAccountCost(const JsonValue& answer);
QCoro::Task<std::optional<double>> fetchAccountCost(std::shared_ptr<EarthlinkClient> client, qint64 accountIndex);

// A failure that says the deposit password was wrong: it is forgotten.
bool isDepositPasswordError(const QString& message);

// The detail's device lock: the first present of "callerID", "maxmac", "maxMac", trimmed.
QString deviceLockOf(const JsonObject& detail);
// The detail's account index when above 0, else the index of the session plan of the same name.
std::optional<qint64> accountIndexFor(
    const ElSubscriber& subscriber, const std::optional<JsonObject>& detail, const QList<ElAccountType>& plans);

// The entries of the actions sheet, in the order shown.
enum class ElAction {
    refill,
    refillWithCard,
    extend,
    passwords,
    changePlan,
    routerPassword,
    accountPassword,
    rename,
    unlock,
    lock,
    reactivate,
    suspend,
    openPage,
};

struct ElActionsInput
{
    // None: nobody to check (every right granted).
    const SessionUser* user = nullptr;
    // The subscriber's "user/" + index answer, given from his page.
    std::optional<JsonObject> detail;
    QString currentMac;
    bool canOpenPage = false;
};

QList<ElAction> elActionEntries(const ElActionsInput& input);

} // namespace orvex
