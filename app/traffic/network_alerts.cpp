/*
 * Reads the network alerts from the backend's JSON and changes their acknowledged state on copies,
 * leaving the caller's lists untouched. markAlertsAcked marks a set of keys, and
 * restoreAlertsUnacked can undo that with the help of the list as it was before. NetAlertsRefresh
 * is one shared counter whose signal tells listeners that it was raised.
 */
#include "app/traffic/network_alerts.h"

#include "app/base/json_read.h"

using namespace Qt::StringLiterals;

namespace orvex {

NetworkAlert NetworkAlert::fromJson(const JsonObject& json)
{
    NetworkAlert a;
    a.key = textOf(member(json, "key"));
    a.kind = textOf(member(json, "kind"));
    a.name = textOf(member(json, "name"));
    a.sub = textOf(member(json, "sub"));
    a.value = textOf(member(json, "value"));
    a.acked = isJsonTrue(member(json, "acked"));
    return a;
}

NetworkAlerts NetworkAlerts::fromJson(const JsonObject& json)
{
    NetworkAlerts a;
    a.alerts = readObjectList<NetworkAlert>(arrayIfAny(json, "alerts"), &NetworkAlert::fromJson);
    a.unacked = intFromWholeOrText(member(json, "unacked"));
    // Without a "facts" object the four fields keep their defaults.
    if (const JsonObject* facts = objectIfAny(json, "facts")) {
        a.subscribers = intFromWholeOrText(member(*facts, "subscribers"));
        a.read = intFromWholeOrText(member(*facts, "read"));
        a.devices = intFromWholeOrText(member(*facts, "devices"));
        a.routerOk = isNotJsonFalse(member(*facts, "router_ok"));
    }
    return a;
}

NetworkAlerts markAlertsAcked(const NetworkAlerts& alerts, const QSet<QString>& keys)
{
    NetworkAlerts out = alerts;
    // Recounted from the list rather than reduced by the number of keys, so unknown or already
    // acknowledged keys cannot skew it.
    out.unacked = 0;
    for (NetworkAlert& a : out.alerts) {
        if (!a.acked && keys.contains(a.key))
            a.acked = true;
        if (!a.acked)
            ++out.unacked;
    }
    return out;
}

// Reopens only what was open before: with keys A and B, where B was already acknowledged in the
// earlier list, only A goes back. Alerts are matched by key in the current list, so one that has
// since gone is not brought back.
NetworkAlerts restoreAlertsUnacked(const NetworkAlerts& alerts, const NetworkAlerts& before, const QSet<QString>& keys)
{
    QSet<QString> wereOpen;
    for (const NetworkAlert& a : before.alerts)
        if (!a.acked && keys.contains(a.key))
            wereOpen.insert(a.key);
    NetworkAlerts out = alerts;
    out.unacked = 0;
    for (NetworkAlert& a : out.alerts) {
        if (wereOpen.contains(a.key))
            a.acked = false;
        if (!a.acked)
            ++out.unacked;
    }
    return out;
}

NetAlertsRefresh& NetAlertsRefresh::instance()
{
    static NetAlertsRefresh refresh;
    return refresh;
}

// The counter rises before the signal, so each emission carries a new value.
void NetAlertsRefresh::raise()
{
    ++m_value;
    emit raised(m_value);
}

QStringList unackedKeys(const NetworkAlerts& alerts)
{
    QStringList out;
    for (const NetworkAlert& a : alerts.alerts)
        if (!a.acked)
            out.append(a.key);
    return out;
}

// An empty list gives an empty JSON array, not empty text.
QString alertKeysJson(const QStringList& keys)
{
    JsonArray list;
    for (const QString& k : keys)
        list.push_back(jsonString(k));
    return writeJsonText(list);
}

} // namespace orvex
