// The sample EarthLink API's calls about one subscriber: his whole record ("user/<index>": what his
// page reads, his running session, and what the actions read and send back whole: the plan's
// index, the suspension, the device lock and the inner user object) and the end of that session
// ("activesessions/disconnect").

#include "sample_backend/earthlink_panel.h"

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

Reply elSubscriberReply(int status, json::value value, const QString& error)
{
    json::object o;
    o["value"] = std::move(value);
    o["isSuccessful"] = error.isEmpty();
    o["responseMessage"] = nullptr;
    o["error"] = error.isEmpty() ? json::value(nullptr) : jsonText(error);
    o["statusCode"] = status;
    Reply r;
    r.status = status;
    r.body = std::move(o);
    return r;
}

QString sampleMac(int userIndex)
{
    return u"AA:BB:CC:%1:%2:%3"_s.arg(userIndex / 65536 % 256, 2, 16, QChar(u'0'))
        .arg(userIndex / 256 % 256, 2, 16, QChar(u'0'))
        .arg(userIndex % 256, 2, 16, QChar(u'0'))
        .toUpper();
}

ElSampleSubscriber* byIndex(ElSampleAccount& account, qint64 index)
{
    for (ElSampleSubscriber& s : account.subscribers)
        if (s.userIndex == index)
            return &s;
    return nullptr;
}

// The plan's position in the API's list (1-based); 0 when unknown.
int recordPlanIndex(const QString& name)
{
    const QList<std::pair<QString, qint64>> plans = earthlinkSamplePlanPrices();
    for (int i = 0; i < plans.size(); ++i)
        if (plans[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

json::object wholeRecord(const ElSampleSubscriber& s, const QDateTime& now)
{
    json::object o = earthlinkSubscriberRow(s, false, now);
    o["customerFullName"] = jsonText(s.displayName + u" (sample)"_s);
    o["accountMAC"] = jsonText(sampleMac(s.userIndex + 7));
    o["lastRefill"] = jsonText(s.lastRefill.toString(Qt::ISODate));
    // A disabled account cannot be refilled; an expired one cannot take the day's extension.
    o["canRefill"] = s.active;
    o["canExtendUser"] = s.active && s.expiresAt > now;
    o["canChangeAccount"] = true;
    o["accountIndex"] = recordPlanIndex(s.plan);
    o["userActiveManage"] = !s.suspendedByHand;
    o["isBlocked"] = false;
    o["callerID"] = jsonText(s.deviceLock);
    o["maxMac"] = jsonText(s.deviceLock);
    if (s.lastRefill.isValid())
        o["lastRefillDate"] = jsonText(s.lastRefill.toString(Qt::ISODate));
    if (s.online) {
        o["currentIP"] = jsonText(s.ip);
        o["currentMAC"] = jsonText(sampleMac(s.userIndex));
        json::object session;
        session["callerMAC"] = jsonText(sampleMac(s.userIndex));
        const qint64 secs = s.onlineSince.secsTo(now);
        session["sessionTime"] = jsonText(u"%1:%2:%3"_s.arg(secs / 3600, 2, 10, QChar(u'0'))
                                              .arg(secs / 60 % 60, 2, 10, QChar(u'0'))
                                              .arg(secs % 60, 2, 10, QChar(u'0')));
        session["onlineSince"] = jsonText(s.onlineSince.toString(u"yyyy-MM-dd HH:mm"_s));
        o["onlineSession"] = std::move(session);
    }
    json::object inner;
    inner["userIndex"] = s.userIndex;
    inner["userID"] = jsonText(s.userId);
    o["userObject"] = std::move(inner);
    return o;
}

} // namespace

std::optional<Reply> answerEarthlinkSubscriberCalls(
    World& world, ElSampleAccount& account, const SampleRequest& request, const QString& path)
{
    const bool post = request.method() == "POST";
    if (path.startsWith(u"user/") && !post) {
        bool number = false;
        const qint64 index = path.mid(5).toLongLong(&number);
        if (!number)
            return std::nullopt;
        // EarthLink answers an unknown index with an empty value.
        const ElSampleSubscriber* s = byIndex(account, index);
        return elSubscriberReply(200, s ? json::value(wholeRecord(*s, world.now())) : json::value(nullptr), {});
    }
    if (path == u"activesessions/disconnect" && post) {
        ElSampleSubscriber* s = byIndex(account, request.text(u"userindex").toLongLong());
        if (!s || s->userId.compare(request.text(u"userid"), Qt::CaseInsensitive) != 0)
            return elSubscriberReply(404, nullptr, u"No such subscriber."_s);
        if (!s->online)
            return elSubscriberReply(400, nullptr, u"The subscriber has no active session."_s);
        s->online = false;
        s->noInternet = false;
        return elSubscriberReply(200, true, {});
    }
    return std::nullopt;
}

} // namespace orvex::sample
