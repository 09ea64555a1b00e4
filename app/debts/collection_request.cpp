/*
 * Builds collection requests, singly or as a list with the server's time, from the backend's JSON.
 * Times remain text here; collectors.cpp parses them when it works out how long a request can be
 * cancelled.
 */
#include "app/debts/collection_request.h"

#include "app/base/json_read.h"

namespace orvex {

CollectionRequest CollectionRequest::fromJson(const JsonObject& j)
{
    CollectionRequest c;
    c.id = textOf(member(j, "id"));
    c.collectorName = textOf(member(j, "collector_name"));
    c.routerId = textOf(member(j, "router_id"));
    c.routerName = textOf(member(j, "router_name"));
    c.username = textOf(member(j, "username"));
    c.subscriberName = textOf(member(j, "subscriber_name"));
    c.kind = textOf(member(j, "kind"));
    c.amount = intFromNumberOrText(member(j, "amount"));
    c.itemLabel = textOf(member(j, "item_label"));
    c.note = textOf(member(j, "note"));
    c.status = textOf(member(j, "status"));
    c.createdAt = textOf(member(j, "created_at"));
    c.cancelUntil = textOf(member(j, "cancel_until"));
    return c;
}

PendingCollections PendingCollections::fromJson(const JsonObject& j)
{
    PendingCollections p;
    const JsonArray& list = arrayOrEmpty(j, "collections");
    p.collections = readObjectList<CollectionRequest>(&list, CollectionRequest::fromJson);
    // Kept beside the list because the cancelUntil stamps follow the server's clock:
    // serverClockOffsetMs turns this text into the correction that cancelSecondsLeft takes.
    p.serverTime = textOf(member(j, "server_time"));
    return p;
}

} // namespace orvex
