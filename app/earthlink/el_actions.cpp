/*
 * Builds the requests that act on one EarthLink subscriber, sends them, and works out which
 * actions a user may be offered. The plain builders return a path and body, and each coroutine
 * passes one to postAction, the shared way out to the client. Changes to the subscriber's own
 * object go another way: updateSubscriber reads the whole object, lets an ElSubscriberChange edit
 * a copy and posts all of it back. The action list combines the user's permissions with flags from
 * that same object, called the detail here, and stays permissive where no user or no flag is
 * known.
 */
#include "app/earthlink/el_actions.h"

#include "app/base/panel_json.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/el_texts.h"
#include "app/net/session_user.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

JsonValue textValue(const QString& text)
{
    return jsonString(text);
}

QString indexPath(qint64 index)
{
    return u"user/"_s + QString::number(index);
}

// A missing detail, an absent key and a value that is no boolean all answer true, so {"canRefill":
// 0} still shows the refill.
bool detailSays(const std::optional<JsonObject>& detail, std::string_view key)
{
    // Only a false value hides an action.
    if (!detail)
        return true;
    const auto* found = detail->if_contains(key);
    return !(found && found->is_bool() && !found->as_bool());
}

} // namespace

// The kind changes only the path; the body is the same for both passwords.
ElActionRequest changePasswordRequest(
    qint64 index, const QString& username, const QString& newPassword, ElPasswordKind kind)
{
    return {kind == ElPasswordKind::account ? u"user/changeaccountpassword"_s : u"user/changepassword"_s,
        JsonObject{{"userindex", index}, {"userid", textValue(username)}, {"NewPassword", textValue(newPassword)}}};
}

// Two numbers go out under several key spellings: index is the subscriber and accountIndex the new
// plan. All copies of one number must stay equal when this is edited.
ElActionRequest changePlanRequest(qint64 index, const QString& username, qint64 accountIndex)
{
    // EarthLink's own spelling of the path.
    return {u"user/chnageaccounttype"_s,
        JsonObject{{"userindex", index}, {"userIndex", index}, {"userid", textValue(username)},
            {"UserID", textValue(username)}, {"accountIndex", accountIndex}, {"AccountIndex", accountIndex},
            {"accountId", accountIndex}, {"AccountID", accountIndex}}};
}

// The subscriber is named in the path alone, so the body is an empty object.
ElActionRequest extendRequest(qint64 index)
{
    return {u"user/extend/"_s + QString::number(index), JsonObject{}};
}

ElActionRequest refillFromBalanceRequest(const QString& username, const QString& depositPassword)
{
    return {u"user/newrefilldeposit"_s,
        JsonObject{{"DepositPassword", textValue(depositPassword)}, {"UserID", textValue(username)}}};
}

ElActionRequest showPasswordRequest(qint64 index, const QString& username, ElPasswordKind kind)
{
    return {kind == ElPasswordKind::account ? u"user/showaccountpassword"_s : u"user/showpassword"_s,
        JsonObject{{"userindex", index}, {"userid", textValue(username)}}};
}

namespace {

// Client and request are taken by value, so the coroutine's frame owns them while the post is
// suspended; references to a caller's temporaries would dangle.
QCoro::Task<JsonValue> postAction(std::shared_ptr<EarthlinkClient> client, ElActionRequest request)
{
    auto posting = client->postJson(std::move(request.path), std::move(request.body));
    co_return co_await posting;
}

} // namespace

QCoro::Task<> changeSubscriberPassword(
    std::shared_ptr<EarthlinkClient> client, qint64 index, QString username, QString newPassword, ElPasswordKind kind)
{
    // The answer is dropped: the caller learns only that the post ended, or gets the exception it
    // threw.
    auto posting = postAction(client, changePasswordRequest(index, username, newPassword, kind));
    co_await posting;
}

QCoro::Task<> changeSubscriberPlan(
    std::shared_ptr<EarthlinkClient> client, qint64 index, QString username, qint64 accountIndex)
{
    auto posting = postAction(client, changePlanRequest(index, username, accountIndex));
    co_await posting;
}

QCoro::Task<> extendSubscriber24h(std::shared_ptr<EarthlinkClient> client, qint64 index)
{
    auto posting = postAction(client, extendRequest(index));
    co_await posting;
}

QCoro::Task<> refillFromBalance(std::shared_ptr<EarthlinkClient> client, QString username, QString depositPassword)
{
    auto posting = postAction(client, refillFromBalanceRequest(username, depositPassword));
    co_await posting;
}

QCoro::Task<QString> showSubscriberPassword(
    std::shared_ptr<EarthlinkClient> client, qint64 index, QString username, ElPasswordKind kind)
{
    auto posting = postAction(client, showPasswordRequest(index, username, kind));
    // A password may come back as a JSON string or as a number; both become text, and any other
    // answer leaves the text empty.
    const JsonValue answer = co_await posting;
    QString text;
    if (answer.is_string())
        text = toQString(answer.as_string());
    else if (answer.is_number())
        text = numberText(answer);
    co_return text;
}

// Suspending and reactivating differ only in "userActiveManage", the key elActionEntries reads to
// choose between the two entries. The other two fields get the same values either way.
ElSubscriberChange suspendChange(bool reactivate)
{
    return [reactivate](JsonObject& o) {
        o["userActiveManage"] = reactivate;
        o["userActive"] = true;
        o["isBlocked"] = false;
    };
}

ElSubscriberChange deviceLockChange(const QString& mac)
{
    // The MAC is captured by copy because the change runs later, after updateSubscriber has read
    // the object.
    return [mac](JsonObject& o) {
        o["callerID"] = textValue(mac);
        o["maxmac"] = textValue(mac);
        // This spelling is updated only where the answer already has it, so no new key is added
        // while an existing one can't keep the old lock.
        if (o.contains("maxMac"))
            o["maxMac"] = textValue(mac);
    };
}

ElSubscriberChange displayNameChange(const QString& name)
{
    return [name](JsonObject& o) {
        o["displayName"] = textValue(name);
        if (o.contains("arName"))
            o["arName"] = textValue(name);
    };
}

JsonObject changedSubscriberObject(const JsonObject& answer, qint64 index, const ElSubscriberChange& change)
{
    JsonObject copy = answer;
    // The change runs before the index is written, so no change can leave a different "userIndex"
    // in the posted object.
    change(copy);
    copy["userIndex"] = index;
    // A "userObject" that is absent or null is left as it is; only a real object gets the index.
    if (auto* inner = copy.if_contains("userObject"); inner && inner->is_object()) {
        JsonObject innerCopy = inner->as_object();
        innerCopy["userIndex"] = index;
        copy["userObject"] = std::move(innerCopy);
    }
    return copy;
}

// The whole object is posted, not just the changed fields, so what this code doesn't know about
// goes back as it was read. An answer that is no object throws before anything is posted.
QCoro::Task<> updateSubscriber(std::shared_ptr<EarthlinkClient> client, qint64 index, ElSubscriberChange change)
{
    auto reading = client->getJson(indexPath(index));
    const JsonValue answer = co_await reading;
    if (!answer.is_object())
        throw EarthlinkError(arOrEn(u"لم يُعثر على المشترك."_s, u"Subscriber not found."_s));
    auto posting = client->postJson(indexPath(index), changedSubscriberObject(answer.as_object(), index, change));
    co_await posting;
}

// A bare string such as "5000" is not read as a cost; only a number or an object is looked into.
std::optional<double> readAccountCost(const JsonValue& answer)
{
    if (answer.is_number())
        return answer.to_number<double>();
    if (answer.is_object())
        return readJsonDouble(answer.as_object(), {"value", "Value", "cost", "price"});
    return std::nullopt;
}

// An empty result means the answer held no readable cost, which is not the same as a cost of 0.
QCoro::Task<std::optional<double>> fetchAccountCost(std::shared_ptr<EarthlinkClient> client, qint64 accountIndex)
{
    auto posting = client->postForm(u"affiliate/deposit/accountCost"_s, JsonObject{{"AccountID", accountIndex}});
    const JsonValue answer = co_await posting;
    co_return readAccountCost(answer);
}

// Goes by words in the message: "password" in any case, or either of two Arabic words. Any other
// failure that mentions one of them counts too.
bool isDepositPasswordError(const QString& message)
{
    return message.toLower().contains(u"password"_s) || message.contains(u"كلمة"_s) || message.contains(u"رمز"_s);
}

QString deviceLockOf(const JsonObject& detail)
{
    return readJsonString(detail, {"callerID", "maxmac", "maxMac"});
}

// An index of 0 or below in the detail counts as unknown and falls through to the name. With index
// 0 and the name "Home", a plan called "HOME" matches; the first match wins.
std::optional<qint64> accountIndexFor(
    const ElSubscriber& subscriber, const std::optional<JsonObject>& detail, const QList<ElAccountType>& plans)
{
    if (detail) {
        if (const std::optional<qint64> index = readJsonInt(*detail, {"accountIndex", "AccountIndex"});
            index && *index > 0)
            return index;
    }
    const QString name = subscriber.accountName.toLower();
    for (const ElAccountType& plan : plans)
        if (plan.accountName.toLower() == name)
            return plan.accountIndex;
    return std::nullopt;
}

QList<ElAction> elActionEntries(const ElActionsInput& input)
{
    const SessionUser* user = input.user;
    const bool mayActivate = !user || hasPermission(*user, u"activate"_s);
    const bool mayEdit = !user || hasPermission(*user, u"edit_subscriber"_s);
    // The right to edit includes the right to suspend and reactivate.
    const bool mayToggle = !user || mayEdit || hasPermission(*user, u"toggle_subscriber"_s);
    QList<ElAction> out;
    if (mayActivate && detailSays(input.detail, "canRefill"))
        out << ElAction::refill << ElAction::refillWithCard;
    if (mayActivate && detailSays(input.detail, "canExtendUser"))
        out << ElAction::extend;
    if (mayEdit)
        out << ElAction::passwords;
    if (mayActivate && detailSays(input.detail, "canChangeAccount"))
        out << ElAction::changePlan;
    if (mayEdit)
        out << ElAction::routerPassword << ElAction::accountPassword << ElAction::rename;
    // Lock and unlock exclude each other. Without a detail neither is offered, as the present lock
    // is unknown; locking also needs a current MAC to lock to.
    const QString lock = input.detail ? deviceLockOf(*input.detail) : QString();
    if (mayEdit && !lock.isEmpty())
        out << ElAction::unlock;
    else if (mayEdit && input.detail && !input.currentMac.isEmpty())
        out << ElAction::lock;
    if (input.detail && mayToggle) {
        const auto* manage = input.detail->if_contains("userActiveManage");
        // Only an explicit false means suspended; with the key missing, the entry offered is
        // suspend.
        const bool suspended = manage && manage->is_bool() && !manage->as_bool();
        out << (suspended ? ElAction::reactivate : ElAction::suspend);
    }
    if (input.canOpenPage)
        out << ElAction::openPage;
    return out;
}

} // namespace orvex
