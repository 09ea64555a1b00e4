/*
 * Turns the answer about one subscriber into a detail record and sends the request that ends his
 * session. Several spellings of each field are tried, and some connection fields fall back to the
 * nested session object when the top level has none. Both calls take the client as a shared
 * pointer by value, which keeps it alive while they wait.
 */
#include "app/earthlink/el_subscriber_detail.h"

#include "app/base/panel_json.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/el_texts.h"

using namespace Qt::StringLiterals;

namespace orvex {

ElSubscriberDetail readElSubscriberDetail(const JsonObject& object)
{
    ElSubscriberDetail d;
    JsonObject row = object;
    // The plan's name may come under another key, so it is put under `accountName` for the list
    // row's reader. This is done on a copy; `raw` keeps the answer as it came.
    row["accountName"]
        = jsonString(readJsonString(object, {"accountName", "AccountName", "packageName", "PackageName"}));
    d.subscriber = readElSubscriber(row);
    // A static empty object gives the reference below something lasting to bind to, so a missing
    // session simply reads as empty fields.
    static const JsonObject none;
    const JsonValue* sessionValue = jsonFirstField(object, {"onlineSession", "OnlineSession"});
    const JsonObject& session = sessionValue && sessionValue->is_object() ? sessionValue->get_object() : none;
    d.customerName = readJsonString(
        object, {"customerFullName", "CustomerFullName", "customerName", "CustomerName", "name", "Name"});
    d.ip = readJsonString(object, {"currentIP", "CurrentIP", "userIP", "UserIP"});
    if (d.ip.isEmpty())
        d.ip = readJsonString(session, {"userIP", "UserIP", "ipAddress", "IPAddress"});
    d.mac = readJsonString(object, {"currentMAC", "CurrentMAC"});
    if (d.mac.isEmpty())
        d.mac = readJsonString(session, {"callerMAC", "CallerMAC", "userMac"});
    d.accountMac = readJsonString(object, {"accountMAC", "AccountMAC"});
    d.sessionTime = readJsonString(object, {"onlineSessionTime", "OnlineSessionTime"});
    if (d.sessionTime.isEmpty())
        d.sessionTime = readJsonString(
            session, {"sessionTime", "SessionTime", "onlineTime", "OnlineTime", "usageTime", "UsageTime"});
    d.onlineSince
        = readJsonString(session, {"onlineSince", "OnlineSince", "sessionStartDate", "loginTime", "LoginTime"});
    d.raw = object;
    return d;
}

bool elDetailAllows(const JsonObject& raw, std::string_view key)
{
    // A missing key, a null, a 0 or the text "false" all still allow; only a boolean false
    // forbids.
    const JsonValue* v = raw.if_contains(key);
    return !(v && v->is_bool() && !v->get_bool());
}

QCoro::Task<ElSubscriberDetail> fetchSubscriberDetail(std::shared_ptr<EarthlinkClient> client, qint64 userIndex)
{
    auto asking = client->getJson(u"user/"_s + QString::number(userIndex));
    const JsonValue answer = co_await asking;
    if (!answer.is_object())
        throw EarthlinkError(arOrEn(u"لم يُعثر على المشترك."_s, u"Subscriber not found."_s));
    co_return readElSubscriberDetail(answer.get_object());
}

QCoro::Task<> disconnectElSession(std::shared_ptr<EarthlinkClient> client, qint64 userIndex, QString userId)
{
    JsonObject body;
    body["userindex"] = userIndex;
    body["userid"] = jsonString(userId);
    auto sending = client->postJson(u"activesessions/disconnect"_s, std::move(body));
    // The answer's content is not used; a failure reaches the caller as an exception.
    co_await sending;
}

} // namespace orvex
